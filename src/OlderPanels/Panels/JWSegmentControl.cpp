/*
 * Shows a row of image segments whose selected one looks pressed, and tells the delegate when the
 * user picks another. build makes three buttons tagged 1, 2 and 3 and two dividers, then selects
 * tag 1. selectIndex_ is the one state everything reads: assignImages swaps artwork by it, and a
 * tap changes it through segementButtonClicked. layoutSubviews splits the width into two or three
 * equal segments according to segmentButtonMode_, leaving the centre button with an empty frame in
 * two-segment mode.
 */
#include "OlderPanels/Panels/JWSegmentControl.h"

#include <cmath>

#include "Reader/ReaderPanelLook.h"

JWSegmentControl::JWSegmentControl(const gfx::Rect& frame) : ui::View(frame) {}

// build runs only after make_shared, because it takes the control from shared(); a control made
// with the constructor alone has no buttons or dividers.
std::shared_ptr<JWSegmentControl> JWSegmentControl::create(const gfx::Rect& frame) {
  auto control = std::make_shared<JWSegmentControl>(frame);
  control->build();
  return control;
}

void JWSegmentControl::build() {
  setBackgroundColor(gfx::Color::clear());
  // The button actions hold the control weakly, since the buttons are its own subviews and a
  // strong capture would keep it alive.
  std::weak_ptr<JWSegmentControl> weak = std::static_pointer_cast<JWSegmentControl>(shared());
  // Tags 1, 2, 3 go to left, centre, right in that order; buttonWithTag and assignImages match on
  // them.
  int tag = 1;
  for (auto* button : {&leftButton_, &centerButton_, &rightButton_}) {
    *button = ui::Button::create(ui::ButtonType::Custom);
    (*button)->setTag(tag++);
    (*button)->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& c, const ui::Event*) {
      if (auto me = weak.lock()) me->segementButtonClicked(static_cast<ui::Button&>(c));
    });
    addSubview(*button);
  }
  divider1_ = std::make_shared<ui::ImageView>(readerpanel::nightImage("segment_divider"));
  divider2_ = std::make_shared<ui::ImageView>(readerpanel::nightImage("segment_divider"));
  addSubview(divider1_);
  addSubview(divider2_);
  // Without this the buttons would have no background images, because artwork is assigned only
  // through setSelectIndex.
  setSelectIndex(1);
}

void JWSegmentControl::setSegmentButtonMode(int64_t mode) {
  segmentButtonMode_ = mode;
  setNeedsLayout();
}

std::shared_ptr<ui::Button> JWSegmentControl::buttonWithTag(int64_t tag) const {
  switch (tag) {
    case 1:
      return leftButton_;
    case 2:
      return centerButton_;
    case 3:
      return rightButton_;
    default:
      return nullptr;
  }
}

void JWSegmentControl::setSelectIndex(uint64_t index) {
  selectIndex_ = index;
  assignImages();
  setNeedsLayout();
}

void JWSegmentControl::assignImages() {
  using readerpanel::nightImage;
  // An empty image is returned unchanged; only a loaded one gets stretch caps (left, top).
  auto art = [](const char* name, double left, double top) {
    const gfx::Image image = nightImage(name);
    return image.isEmpty() ? image : image.stretchable(left, top);
  };
  const struct {
    std::shared_ptr<ui::Button> button;
    gfx::Image normal, pressed;
  } segments[] = {
      {leftButton_, art("segment_left", 6, 33), art("segment_left_pressed", 6, 20)},
      {centerButton_, art("segment_center", 1, 33), art("segment_center_pressed", 1, 20)},
      {rightButton_, art("segment_right", 1, 33), art("segment_right_pressed", 1, 33)},
  };
  for (const auto& s : segments) {
    // E.g. selectIndex_ 2 gives the centre button its pressed art for both normal and highlighted
    // states, and the other two their normal art for both.
    const bool chosen = s.button->tag() == static_cast<int64_t>(selectIndex_);
    for (unsigned state : {unsigned(ui::ControlStateNormal), unsigned(ui::ControlStateHighlighted)})
      s.button->setBackgroundImage(chosen ? s.pressed : s.normal, state);
  }
}

void JWSegmentControl::segementButtonClicked(ui::Button& button) {
  // A tap on the selected segment changes nothing and reports nothing.
  if (button.tag() == static_cast<int64_t>(selectIndex_)) return;
  // The index is stored before the delegate call, so a delegate reading selectIndex() already sees
  // the new tag; setSelectIndex then redraws.
  selectIndex_ = static_cast<uint64_t>(button.tag());
  if (auto delegate = delegate_.lock()) delegate->segmentControlClickedAtIndex(*this, button.tag());
  setSelectIndex(selectIndex_);
}

gfx::Size JWSegmentControl::getSegmentButtonSize(int64_t mode) const {
  const double w = std::trunc(bounds().width());
  const double h = std::trunc(bounds().height());
  // E.g. a 301-wide control gives trunc(301 / 3) = 100 per segment, or trunc(301 / 2) = 150 with
  // kTwoSegments; any other mode divides by 3.
  return {std::trunc(w / (mode == kTwoSegments ? 2 : 3)), h};
}

void JWSegmentControl::setSegmentView(const std::shared_ptr<ui::View>& view, int64_t type, gfx::Size size) {
  const gfx::Size segment = getSegmentButtonSize(segmentButtonMode_);
  // Centred in the segment's own coordinates: a 20×20 view in a 100×44 segment lands at (40, 12).
  view->setFrame(
      gfx::Rect((segment.width - size.width) / 2, (segment.height - size.height) / 2, size.width, size.height));
  if (auto button = buttonWithTag(type)) button->addSubview(view);
}

void JWSegmentControl::layoutSubviews() {
  const gfx::Size s = getSegmentButtonSize(segmentButtonMode_);
  const double w = s.width, h = s.height;
  leftButton_->setFrame(gfx::Rect(0, 0, w, h));
  // With two segments the right button moves to x = w; the second divider at 2w is hidden then.
  if (segmentButtonMode_ == kThreeSegments) {
    centerButton_->setFrame(gfx::Rect(w, 0, w, h));
    rightButton_->setFrame(gfx::Rect(2 * w, 0, w, h));
  } else {
    centerButton_->setFrame(gfx::Rect());
    rightButton_->setFrame(gfx::Rect(w, 0, w, h));
  }
  divider1_->setFrame(gfx::Rect(w, 0, 1, h));
  divider2_->setFrame(gfx::Rect(2 * w, 0, 1, h));
  divider2_->setHidden(segmentButtonMode_ != kThreeSegments);
}
