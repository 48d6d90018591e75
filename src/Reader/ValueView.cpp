/*
 * Builds a bubble from a stretchable background image, a title label and a percent label, all in
 * white 16-point text on clear backgrounds. The constructor only makes the parts. They become
 * subviews the first time the view is moved into a superview or laid out while a shared_ptr owns
 * it. setTitle picks the image and title alignment by mode, fills both labels and asks for layout,
 * which sizes the labels from the title's measured width.
 */
#include "Reader/ValueView.h"

#include <algorithm>
#include <cstdio>

#include "Reader/ReaderPanelLook.h"
#include "Utilites/TextHelpers.h"

// The parts join the bubble once it is shared (ensureSubviews).
ValueView::ValueView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  bgView_ = std::make_shared<ui::ImageView>(gfx::Rect());
  bgView_->setBackgroundColor(gfx::Color::clear());
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  titleLabel_->setFont(readerpanel::readerFont(16));
  titleLabel_->setTextColor(gfx::Color::white());
  titleLabel_->setTextAlignment(gfx::TextAlignment::Right);
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  percentLabel_ = std::make_shared<ui::Label>(gfx::Rect());
  percentLabel_->setFont(readerpanel::readerFont(16));
  percentLabel_->setTextColor(gfx::Color::white());
  percentLabel_->setTextAlignment(gfx::TextAlignment::Center);
  percentLabel_->setBackgroundColor(gfx::Color::clear());
}

void ValueView::ensureSubviews() {
  // weak_from_this locks only once a shared_ptr owns the view, so a view that is not yet owned
  // waits; assembled_ keeps the parts from being added twice.
  if (assembled_ || !weak_from_this().lock()) return;
  assembled_ = true;
  addSubview(bgView_);
  addSubview(titleLabel_);
  addSubview(percentLabel_);
}

void ValueView::didMoveToSuperview() { ensureSubviews(); }

std::shared_ptr<ValueView> ValueView::create(const gfx::Rect& frame) { return std::make_shared<ValueView>(frame); }

// A fraction of 0.125 is passed on as 12.5.
std::string ValueView::percentText(double fraction) { return textutil::spacedPercentText(fraction * 100); }

void ValueView::setTitle(const std::string& title, double percent, int64_t viewMode) {
  // Modes other than 2 and 3 keep the image and alignment the view already has, which is no image
  // at first.
  if (viewMode == 2) {
    bgView_->setImage(readerpanel::image("tool_tip_bg.png").stretchable(25, 91));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  } else if (viewMode == 3) {
    bgView_->setImage(readerpanel::image("tool_tip_bg_right.png").stretchable(26, 91));
    titleLabel_->setTextAlignment(gfx::TextAlignment::Right);
  }
  titleLabel_->setText(title);
  percentLabel_->setText(percentText(percent));
  setNeedsLayout();
}

void ValueView::layoutSubviews() {
  ensureSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  // Measured in the system font, whatever font the label shows.
  const double t = gfx::Font::systemFont(16).sizeOf(titleLabel_->text()).width;
  // The title is at most 64 narrower than the bubble, and the percent line is at least 50 wide: a
  // title 30 wide gives a percent label 50 wide, a title 80 wide gives one 80 wide.
  titleLabel_->setFrame(gfx::Rect(32, 16, std::min(t, w - 64), 16));
  percentLabel_->setFrame(gfx::Rect(32, 43, std::max(t, 50.0), 16));
  bgView_->setFrame(gfx::Rect(0, 0, w, h));
}
