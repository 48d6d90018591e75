/*
 * Builds the reading tool bar's four buttons, lays them out in one evenly spaced row and hands
 * each tap to a weakly held delegate. `create` constructs the bar and then runs `build`, which
 * makes every button through `makeButton` and then sets the day or night button from the reading
 * config's night flag. `layoutSubviews` places 32-point buttons with five equal gaps and then puts
 * each button's image above its title. A tap goes through `tell`, which does nothing once the
 * delegate is gone.
 */
#include "Reader/OldReadingToolBar.h"

#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/UIButtonExt.h"
#include "gfx/Font.h"

OldReadingToolBar::OldReadingToolBar(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::black());
}

std::shared_ptr<OldReadingToolBar> OldReadingToolBar::create(const gfx::Rect& frame) {
  auto bar = std::make_shared<OldReadingToolBar>(frame);
  // `layoutSubviews` uses all four buttons, so a bar made with the constructor alone has none to
  // place; `create` is the way to get a working bar.
  bar->build();
  return bar;
}

void OldReadingToolBar::build() {
  contentBtn_ =
      makeButton("目录", "old_reading_content_n", "hvz_reading_content_p", &OldReadingToolBar::contentClicked);
  swapBtn_ = makeButton("缓存", "old_reading_swap_n", "hvz_reading_swap_p", &OldReadingToolBar::swapClicked);
  // Made with no title or images; `setNeightModeIcon` below fills them in, so it has to run after
  // this.
  lightModeBtn_ = makeButton("", nullptr, nullptr, &OldReadingToolBar::lightModeClicked);
  settingBtn_ =
      makeButton("设置", "old_reading_setting_n", "hvz_reading_setting_p", &OldReadingToolBar::settingClicked);
  setNeightModeIcon();
}

std::shared_ptr<ui::Button> OldReadingToolBar::makeButton(const char* title, const char* normal,
                                                          const char* highlighted,
                                                          void (OldReadingToolBar::*action)()) {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setFrame(gfx::Rect());
  button->setTitle(title);
  if (normal) button->setImage(UIImageEx::imageNamed(normal), ui::ControlStateNormal);
  if (highlighted) button->setImage(UIImageEx::imageNamed(highlighted), ui::ControlStateHighlighted);
  // When the hex string gives no colour, the title falls back to gray.
  button->setTitleColor(UIColorEx::colorWithHexString("b6b6b6").value_or(gfx::Color::gray()), ui::ControlStateNormal);
  button->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateHighlighted);
  button->setTitleFont(gfx::Font::systemFont(12));
  // The lambda keeps the member pointer and calls it on this bar, so every button runs its own
  // handler.
  button->addAction(ui::ControlEventTouchUpInside,
                    [this, action](ui::Control&, const ui::Event*) { (this->*action)(); });
  addSubview(button);
  return button;
}

void OldReadingToolBar::setNeightModeIcon() {
  if (ReadConfigManager::sharManager().isNeightMode()) {
    lightModeBtn_->setTitle("白天");
    lightModeBtn_->setImage(UIImageEx::imageNamed("set_bright_sun_btn_normal"), ui::ControlStateNormal);
    lightModeBtn_->setImage(UIImageEx::imageNamed("hvz_reading_day_p"), ui::ControlStateHighlighted);
  } else {
    lightModeBtn_->setTitle("夜间");
    lightModeBtn_->setImage(UIImageEx::imageNamed("old_reading_night_n"), ui::ControlStateNormal);
    lightModeBtn_->setImage(UIImageEx::imageNamed("hvz_reading_night_p"), ui::ControlStateHighlighted);
  }
  // A new title changes the image-and-title arrangement, so a fresh layout is asked for.
  setNeedsLayout();
}

void OldReadingToolBar::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  // The 128 is four 32-point buttons, and the rest splits into five gaps. For example, with w =
  // 375 and h = 57: gap = 49.4 and y = 12.5, and x runs 49.4, 130.8, 212.2, 293.6.
  const double gap = (w - 128) / 5, y = (h - 32) / 2;
  double x = gap;
  for (const auto& button : {contentBtn_, swapBtn_, lightModeBtn_, settingBtn_}) {
    button->setFrame(gfx::Rect(x, y, 32, 32));
    x += 32 + gap;
  }
  for (const auto& button : {contentBtn_, swapBtn_, lightModeBtn_, settingBtn_}) {
    // The pending layout runs before the image and title are stacked with 3 points between them.
    button->layoutIfNeeded();
    UIButtonExt::verticalImageAndTitle(*button, 3);
  }
}

namespace {

template <class F>
void tell(const std::weak_ptr<OldReadingToolBarDelegate>& delegate, F call) {
  // A lost delegate makes the tap a no-op.
  if (auto d = delegate.lock()) call(*d);
}

}  // namespace

void OldReadingToolBar::contentClicked() {
  tell(delegate_, [](auto& d) { d.oldReadingContentClicked(); });
}
void OldReadingToolBar::swapClicked() {
  tell(delegate_, [](auto& d) { d.oldReadingSwapClicked(); });
}
void OldReadingToolBar::lightModeClicked() {
  tell(delegate_, [](auto& d) { d.oldReadingLightModeClicked(); });
}
void OldReadingToolBar::settingClicked() {
  tell(delegate_, [](auto& d) { d.oldReadingSettingClicked(); });
}
