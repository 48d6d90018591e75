/*
 * The settings panels share one base: a clear view whose stretchable background image depends on
 * the setting type. The font panel offers either three preset sizes with an orange marker under
 * the chosen one, or step buttons that grow and shrink the font; which set shows depends on the
 * config's font-size mode. Its font picker reloads whenever a download-state notification arrives.
 * The brightness panel drives a slider from 40 to 100 and hosts a theme picker. Each panel is made
 * through create, and clicks and slider moves go to a weakly held delegate, which setDelegate also
 * passes to the panel's picker.
 */
#include "OlderPanels/Panels/ASBaseSettingView.h"

#include "OlderPanels/Panels/OlderPanelLook.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIDeviceResolutions.h"
#include "ui/Animation.h"
#include "Utilites/NotificationNames.h"

// ---- Base.

ASBaseSettingView::ASBaseSettingView(const gfx::Rect& frame) : ui::View(frame) {}

// Each panel's build calls this first, so the background view is added beneath every other
// subview.
void ASBaseSettingView::buildBase() {
  setBackgroundColor(gfx::Color::clear());
  bgView_ = std::make_shared<ui::ImageView>();
  addSubview(bgView_);
  settingType_ = 0;
}

void ASBaseSettingView::setSettingType(int64_t type) {
  settingType_ = type;
  setNeedsLayout();
}

void ASBaseSettingView::layoutSubviews() {
  // Type 0 uses the plain background and any other value uses the right-hand one. An empty image
  // is kept as it is rather than made resizable. The 6, 6, 18, 6 caps keep the edges unstretched
  // while the middle fills the bounds.
  const gfx::Image image = readerpanel::nightImage(settingType_ == 0 ? "setting_tool_bg" : "setting_tool_right_bg");
  bgView_->setImage(image.isEmpty() ? image : image.resizable(gfx::EdgeInsets(6, 6, 18, 6)));
  bgView_->setFrame(bounds());
}

// ---- Font panel.

ASFontSettingView::ASFontSettingView(const gfx::Rect& frame) : ASBaseSettingView(frame) {}

std::shared_ptr<ASFontSettingView> ASFontSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<ASFontSettingView>(frame);
  panel->build();
  return panel;
}

void ASFontSettingView::build() {
  buildBase();
  // The button actions and the notification handler hold the panel weakly, so they do nothing once
  // it is gone and do not keep it alive.
  std::weak_ptr<ASFontSettingView> weak = std::static_pointer_cast<ASFontSettingView>(shared());
  auto action = [weak](ui::Control& c, const ui::Event*) {
    if (auto me = weak.lock()) me->fontButtonClicked(static_cast<ui::Button&>(c));
  };
  // Tags 1 to 3 are the small, medium and large presets, and 4 and 5 are increase and decrease;
  // fontButtonClicked switches on these tags, so the order of this list fixes their meaning.
  int tag = 1;
  for (auto* button : {&smallFontButton_, &mediumFontButton_, &largeFontButton_, &increaseBtn_, &decreaseBtn_}) {
    *button = ui::Button::create(ui::ButtonType::Custom);
    (*button)->setTag(tag++);
    (*button)->setSelected(false);
    (*button)->addAction(ui::ControlEventTouchUpInside, action);
    addSubview(*button);
  }
  increaseBtn_->setBackgroundColor(gfx::Color::clear());
  decreaseBtn_->setBackgroundColor(gfx::Color::clear());
  lineView_ = std::make_shared<ui::View>();
  lineView_->setBackgroundColor(readerpanel::hexColor("17191d"));
  addSubview(lineView_);
  focView_ = std::make_shared<ui::View>();
  focView_->setBackgroundColor(readerpanel::hexColor("fd601e"));
  addSubview(focView_);
  // The preset is chosen from the stored size before layout reads the selection.
  initFontSection();
  fontPicker_ = XRItemPickerView::create(gfx::Rect());
  addSubview(fontPicker_);
  setBtnColor();
  initFontBtnStatus();
  // Any change in download state reloads the picker's items; the observation is kept in a member.
  downloadObservation_ = base::NotificationCenter::defaultCenter().addObserver(notify::kDownloadStateChanged, nullptr,
                                                                               [weak](const base::Notification&) {
                                                                                 if (auto me = weak.lock())
                                                                                   me->resourceDownloadFinished();
                                                                               });
}

void ASFontSettingView::initFontSection() {
  const int size = ReadConfigManager::sharManager().getFontSize();
  // A stored size of 22 picks large, 16 picks small, and any other value picks medium. Example: a
  // stored 20 shows as medium.
  auto& chosen = size == 22 ? largeFontButton_ : size == 16 ? smallFontButton_ : mediumFontButton_;
  chosen->setSelected(true);
}

void ASFontSettingView::setBtnColor() {
  decreaseBtn_->setImage(readerpanel::nightImage("decrease_font"), ui::ControlStateNormal);
  decreaseBtn_->setImage(readerpanel::image("decrease_font_p"), ui::ControlStateHighlighted);
  increaseBtn_->setImage(readerpanel::nightImage("increase_font"), ui::ControlStateNormal);
  increaseBtn_->setImage(readerpanel::image("increase_font_p"), ui::ControlStateHighlighted);
}

void ASFontSettingView::initFontBtnStatus() {
  auto& config = ReadConfigManager::sharManager();
  // Buttons are only disabled here; a direction that can still change keeps its button as it was
  // created.
  if (!config.canIncreaseFontSize()) setIncreaseBtnEnable(false);
  if (!config.canDecreaseFontSize()) setDecreaseBtnEnable(false);
}

void ASFontSettingView::setIncreaseBtnEnable(bool enable) {
  // Setting either step button always enables the other one.
  increaseBtn_->setEnabled(enable);
  decreaseBtn_->setEnabled(true);
}

void ASFontSettingView::setDecreaseBtnEnable(bool enable) {
  decreaseBtn_->setEnabled(enable);
  increaseBtn_->setEnabled(true);
}

void ASFontSettingView::fontButtonClicked(ui::Button& sender) {
  const int tag = sender.tag();
  auto delegate = delegate_.lock();
  if (tag >= 1 && tag <= 3) {
    // Tapping the preset that is already chosen does nothing. Otherwise only the tapped preset
    // ends up selected, and the delegate is sent 16, 19 or 22 for tags 1, 2 and 3.
    if (sender.isSelected()) return;
    for (const auto& preset : {smallFontButton_, mediumFontButton_, largeFontButton_})
      preset->setSelected(preset.get() == &sender);
    if (delegate) delegate->asFontSettingViewFontSizeClicked(*this, tag == 1 ? 16 : tag == 2 ? 19 : 22);
    auto marker = focView_;
    const double x = sender.frame().x();
    // Over 0.3 s the marker slides to the tapped button's x at y 52, the same rect that
    // layoutSubviews derives from the selection.
    ui::View::animate(0.3, [marker, x] { marker->setFrame(gfx::Rect(x, 52, 40, 3)); });
  } else if (tag == 4 || tag == 5) {
    // Tag 4 reports an increase (true) and tag 5 a decrease (false).
    if (delegate) delegate->asFontSettingViewFontIncreased(*this, tag == 4);
  }
  // Relayout refreshes the preset images from the new selection.
  setNeedsLayout();
}

void ASFontSettingView::resourceDownloadFinished() { fontPicker_->reloadData(); }

void ASFontSettingView::setDelegate(std::weak_ptr<ASFontSettingViewDelegate> delegate) {
  delegate_ = delegate;
  // The picker gets the same delegate object as a weak pointer to its picker role. It is locked
  // here, so a delegate that is already gone leaves the picker with none.
  fontPicker_->setPickerDelegate(std::weak_ptr<XRItemPickerViewDelegate>(delegate.lock()));
}

void ASFontSettingView::layoutSubviews() {
  ASBaseSettingView::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // Example with a width of 320 and a height of 180: g is 50, the presets sit at x 50, 140 and
  // 230, and y is 14.
  const double g = (w - 120) / 4;
  const double y = (h - 70 - 40) / 5;
  smallFontButton_->setFrame(gfx::Rect(g, y, 40, 40));
  mediumFontButton_->setFrame(gfx::Rect(2 * g + 40, y, 40, 40));
  largeFontButton_->setFrame(gfx::Rect(3 * g + 80, y, 40, 40));
  // Two 40-point step buttons with three equal gaps. Example: a width of 320 gives s 80, with the
  // buttons at 80 and 200.
  const double s = (w - 80) / 3;
  decreaseBtn_->setFrame(gfx::Rect(s, y, 40, 40));
  increaseBtn_->setFrame(gfx::Rect(2 * s + 40, y, 40, 40));
  const std::pair<std::shared_ptr<ui::Button>, const char*> presets[] = {{smallFontButton_, "setting_font_small"},
                                                                         {mediumFontButton_, "setting_font_middle"},
                                                                         {largeFontButton_, "setting_font_large"}};
  for (const auto& [button, name] : presets) {
    // The selected preset shows its pressed image even in the normal state; unselected presets use
    // the night-aware _n image.
    const gfx::Image pressed = readerpanel::image(std::string(name) + "_p");
    button->setImage(button->isSelected() ? pressed : readerpanel::nightImage(std::string(name) + "_n"),
                     ui::ControlStateNormal);
    button->setImage(pressed, ui::ControlStateHighlighted);
    button->setImage(pressed, ui::ControlStateHighlighted | ui::ControlStateSelected);
    button->setImage(pressed, ui::ControlStateSelected);
  }
  // With no preset selected, the marker goes under large.
  const auto& chosen = smallFontButton_->isSelected()    ? smallFontButton_
                       : mediumFontButton_->isSelected() ? mediumFontButton_
                                                         : largeFontButton_;
  focView_->setFrame(gfx::Rect(chosen->frame().x(), 52, 40, 3));
  lineView_->setFrame(gfx::Rect(3, 52, w - 11, 3));
  // The picker sits 20 points below the row of buttons.
  fontPicker_->setFrame(gfx::Rect(5, y + 40 + 20, w - 16, 44));
  // Step mode hides the presets, preset mode the steps; nothing shows them again.
  if (ReadConfigManager::sharManager().getChangeFontSizeType() != 0) {
    for (const auto& v : {smallFontButton_, mediumFontButton_, largeFontButton_}) v->setHidden(true);
    focView_->setHidden(true);
  } else {
    increaseBtn_->setHidden(true);
    decreaseBtn_->setHidden(true);
  }
}

// ---- Brightness panel.

ASBrightSettingView::ASBrightSettingView(const gfx::Rect& frame) : ASBaseSettingView(frame) {}

std::shared_ptr<ASBrightSettingView> ASBrightSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<ASBrightSettingView>(frame);
  panel->build();
  return panel;
}

void ASBrightSettingView::build() {
  buildBase();
  brightLeftView_ = std::make_shared<ui::ImageView>();
  brightRightView_ = std::make_shared<ui::ImageView>();
  for (const auto& icon : {brightLeftView_, brightRightView_}) {
    icon->setBackgroundColor(gfx::Color::clear());
    icon->setContentMode(ui::ContentMode::Top);
    addSubview(icon);
  }
  brightSlider_ = std::make_shared<ui::Slider>();
  brightSlider_->setMinimumValue(40);
  brightSlider_->setMaximumValue(100);
  // The stored percent is set before the action is added, so this starting value is not reported
  // to the delegate.
  brightSlider_->setValue(ReadConfigManager::sharManager().getBrightPercent());
  std::weak_ptr<ASBrightSettingView> weak = std::static_pointer_cast<ASBrightSettingView>(shared());
  brightSlider_->addAction(ui::ControlEventValueChanged, [weak](ui::Control& c, const ui::Event*) {
    if (auto me = weak.lock()) me->brightValuedChanged(static_cast<ui::Slider&>(c));
  });
  addSubview(brightSlider_);
  lineView_ = std::make_shared<ui::View>();
  addSubview(lineView_);
  themePicker_ = XRItemPickerView::create(gfx::Rect());
  addSubview(themePicker_);
}

void ASBrightSettingView::brightValuedChanged(ui::Slider& slider) {
  if (auto delegate = delegate_.lock()) delegate->asBrightSettingViewBrightValue(*this, slider.value());
}

void ASBrightSettingView::setDelegate(std::weak_ptr<ASBrightSettingViewDelegate> delegate) {
  delegate_ = delegate;
  themePicker_->setPickerDelegate(std::weak_ptr<XRItemPickerViewDelegate>(delegate.lock()));
}

void ASBrightSettingView::layoutSubviews() {
  ASBaseSettingView::layoutSubviews();
  using readerpanel::nightImage;
  // The images and colours are applied again on every layout, so a switch between night and day
  // shows after a relayout.
  const bool night = readerpanel::isNight();
  const double w = bounds().width();
  brightLeftView_->setImage(nightImage("brightness_little_n"));
  brightRightView_->setImage(nightImage("brightness_n"));
  brightSlider_->setThumbImage(nightImage("process_thumb_n"), ui::ControlStateNormal);
  brightSlider_->setThumbImage(nightImage("process_thumb_p"), ui::ControlStateHighlighted);
  brightSlider_->setMinimumTrackTintColor(readerpanel::hexColor("ff6418"));
  brightSlider_->setMaximumTrackTintColor(readerpanel::hexColor(night ? "8e98ab" : "23272d"));
  // Example with a width of 320: g is 33, the left icon sits at 33, the slider spans 106 to 214,
  // and the right icon sits at 247, leaving equal gaps.
  const double g = (w - 80 - 108) / 4;
  brightLeftView_->setFrame(gfx::Rect(g, 12, 40, 40));
  brightSlider_->setFrame(gfx::Rect(2 * g + 40, UIDeviceResolutions::currentResolution() == 3 ? 14 : 9, 108, 22));
  brightRightView_->setFrame(gfx::Rect(3 * g + 148, 8, 40, 40));
  // The theme picker is placed 10 points below the bottom of this line.
  lineView_->setFrame(gfx::Rect(10, 56, w - 24, olderpanels::hairline()));
  lineView_->setBackgroundColor(readerpanel::hexColor(night ? "afb7c5" : "e0e0e0"));
  themePicker_->setFrame(gfx::Rect(5, lineView_->frame().maxY() + 10, w - 16, 47));
}
