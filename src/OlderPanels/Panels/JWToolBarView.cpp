/*
 * Lays out the bottom bar of the reading screen and routes its button taps to a weakly held
 * delegate. build creates the background, the divider and five buttons, then assigns their images.
 * setDelegate removes every action it added before, recorded in wired_, and adds new ones. Images
 * depend on the night-mode flag read in setItemsImg, so a mode change needs requestAdjustTheme.
 * JWToolButtonView shows its pressed highlight through its own touch-down and touch-up actions,
 * which set isTouchDown_ and relayout.
 */
#include "OlderPanels/Panels/JWToolBarView.h"

#include <cmath>

#include "OlderPanels/Panels/OlderPanelLook.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIDeviceResolutions.h"

// ---- The bar.

JWToolBarView::JWToolBarView(const gfx::Rect& frame) : ui::View(frame) {}

// build creates every subview; a bar made with the constructor alone has null members that
// layoutSubviews would use.
std::shared_ptr<JWToolBarView> JWToolBarView::create(const gfx::Rect& frame) {
  auto bar = std::make_shared<JWToolBarView>(frame);
  bar->build();
  return bar;
}

void JWToolBarView::build() {
  setBackgroundColor(gfx::Color::clear());
  bottomBarView_ = std::make_shared<ui::ImageView>();
  didView_ = std::make_shared<ui::ImageView>();
  addSubview(bottomBarView_);
  addSubview(didView_);
  for (auto* button : {&backButton_, &fontButton_, &brightButton_, &themeButton_, &moreButton_}) {
    *button = ui::Button::create(ui::ButtonType::Custom);
    addSubview(*button);
  }
  setItemsImg();
}

void JWToolBarView::setDelegate(std::weak_ptr<JWToolBarViewDelegate> delegate) {
  // Removing the old actions by id keeps a second setDelegate call from firing each tap twice.
  for (auto& [button, id] : wired_) button->removeAction(id);
  wired_.clear();
  delegate_ = std::move(delegate);
  // An expired or empty delegate leaves the buttons with no actions.
  if (delegate_.expired()) return;
  auto weak = delegate_;
  // Each action calls its delegate method through the member pointer and records (button, id) in
  // wired_ for later removal.
  auto wire = [this, weak](const std::shared_ptr<ui::Button>& button,
                           void (JWToolBarViewDelegate::*action)(ui::Button&)) {
    const int id = button->addAction(ui::ControlEventTouchUpInside, [weak, action](ui::Control& c, const ui::Event*) {
      if (auto d = weak.lock()) ((*d).*action)(static_cast<ui::Button&>(c));
    });
    wired_.emplace_back(button.get(), id);
  };
  // Back is wired on its own because doBack takes no sender.
  const int back = backButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto d = weak.lock()) d->doBack();
  });
  wired_.emplace_back(backButton_.get(), back);
  wire(fontButton_, &JWToolBarViewDelegate::fontAction);
  wire(brightButton_, &JWToolBarViewDelegate::brightAction);
  wire(themeButton_, &JWToolBarViewDelegate::themeAction);
  wire(moreButton_, &JWToolBarViewDelegate::moreAction);
}

void JWToolBarView::setItemsImg() {
  using readerpanel::image;
  using readerpanel::nightImage;
  const gfx::Image bar = nightImage("tool_bg");
  // The background stretches with caps 1 and 20; an empty image is set as is.
  bottomBarView_->setImage(bar.isEmpty() ? bar : bar.stretchable(1, 20));
  didView_->setImage(image("tool_bg_divid"));
  const std::pair<std::shared_ptr<ui::Button>*, const char*> plain[] = {{&backButton_, "goback_btn"},
                                                                        {&fontButton_, "font_btn"},
                                                                        {&brightButton_, "brightness_btn"},
                                                                        {&moreButton_, "setting_more"}};
  // E.g. "font_btn" gives "font_btn_n" from the night-aware set for the normal state and
  // "font_btn_p" from the plain set for highlighted.
  for (const auto& [button, name] : plain) {
    (*button)->setImage(nightImage(std::string(name) + "_n"), ui::ControlStateNormal);
    (*button)->setImage(image(std::string(name) + "_p"), ui::ControlStateHighlighted);
  }
  // The day or night button offers the other mode.
  const bool night = ReadConfigManager::sharManager().isNeightMode();
  // The theme button shows the other mode's icon, always from the plain image set.
  themeButton_->setImage(image(night ? "day_btn_n" : "neight_btn_n"), ui::ControlStateNormal);
  themeButton_->setImage(image(night ? "day_btn_p" : "neight_btn_p"), ui::ControlStateHighlighted);
}

void JWToolBarView::requestAdjustTheme() {
  setItemsImg();
  setNeedsDisplay();
}

void JWToolBarView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  const double s = kButtonSize;
  // Centres the 40-point buttons: a 49-high bar gives y = trunc(4.5) = 4.
  const double y = std::trunc((h - s) * 0.5);
  bottomBarView_->setFrame(gfx::Rect(0, 0, w, h));
  backButton_->setFrame(gfx::Rect(8, y, s, s));
  const int32_t cls = UIDeviceResolutions::currentResolution();
  // x = 8 + 40 + 8 − 1 = 55, just right of the back button; width is 1 on classes 1 and 4 and 0.5
  // otherwise, as olderpanels::hairline gives.
  didView_->setFrame(gfx::Rect(8 + s + 8 - 1, 3, cls == 1 || cls == 4 ? 1 : 0.5, 44));
  didView_->setAlpha(0.5);
  // E.g. w 375 on class 1: gap = (375 − 176) / 5 = 39.8; font at 56 + 39.8 = 95.8, brightness at
  // 175.6, theme at 255.4.
  const double gap = (w - 56 - 120) / 5;
  double x = didView_->frame().maxX() + gap;
  fontButton_->setFrame(gfx::Rect(x, y, s, s));
  x += s + gap;
  brightButton_->setFrame(gfx::Rect(x, y, s, s));
  x += s + gap;
  themeButton_->setFrame(gfx::Rect(x, y, s, s));
  // On a pad more lands at 335.2 in that example; elsewhere the last gap is a quarter, so at 255.4
  // + 40 + 9.95 = 305.35.
  x += s + (readerpanel::isPad() ? gap : gap / 4);
  moreButton_->setFrame(gfx::Rect(x, y, s, s));
}

// ---- The button.

JWToolButtonView::JWToolButtonView(const gfx::Rect& frame) : ui::Button(frame) {}

// build takes the button from shared(), so it runs only after make_shared.
std::shared_ptr<JWToolButtonView> JWToolButtonView::create(const gfx::Rect& frame) {
  auto button = std::make_shared<JWToolButtonView>(frame);
  button->build();
  return button;
}

void JWToolButtonView::build() {
  setBackgroundColor(gfx::Color::clear());
  imageVew_ = std::make_shared<ui::ImageView>();
  imageVew_->setContentMode(ui::ContentMode::ScaleAspectFill);
  // The highlight is inserted at index 0, behind the icon.
  pressedView_ = std::make_shared<ui::ImageView>(readerpanel::image("highlight.png"));
  addSubview(imageVew_);
  insertSubview(pressedView_, 0);
  isTouchDown_ = false;
  std::weak_ptr<JWToolButtonView> weak = std::static_pointer_cast<JWToolButtonView>(shared());
  auto press = [weak](bool down) {
    return [weak, down](ui::Control&, const ui::Event*) {
      if (auto b = weak.lock()) b->setTouchDown(down);
    };
  };
  // Touch down shows the highlight; lifting inside or outside hides it, and the layout that
  // setTouchDown asks for applies it.
  addAction(ui::ControlEventTouchDown, press(true));
  addAction(ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside, press(false));
}

void JWToolButtonView::setTouchDown(bool down) {
  isTouchDown_ = down;
  setNeedsLayout();
}

void JWToolButtonView::setImage(const gfx::Image& image) {
  imageVew_->setImage(image);
  setNeedsLayout();
}

void JWToolButtonView::setBtnType(int64_t type) { btnType_ = type; }

// Frames are in the button's coordinates; any other type gives an empty frame, so no icon shows.
gfx::Rect JWToolButtonView::iconFrame(int64_t type) {
  switch (type) {
    case 1:
      return {5.5, 13.5, 29, 19};
    case 2:
      return {13.5, 13, 13, 20};
    case 3:
      return {9, 12, 22, 22};
    default:
      return {};
  }
}

void JWToolButtonView::layoutSubviews() {
  // The base layout runs first; the check below then moves the highlight back to index 0 if that
  // layout placed anything under it.
  ui::Button::layoutSubviews();
  imageVew_->setFrame(iconFrame(btnType_));
  pressedView_->setFrame(gfx::Rect(0, 0, bounds().width(), bounds().height()));
  pressedView_->setHidden(!isTouchDown_);
  // Behind everything, also behind what the button made itself.
  if (subviews().empty() || subviews().front() != pressedView_) insertSubview(pressedView_, 0);
}
