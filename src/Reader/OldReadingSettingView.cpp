/*
 * Builds the older brightness and style panel: a brightness slider, sun and font-size buttons,
 * four layout buttons, two page-turn buttons and four background circles. Every button comes from
 * one helper that tags it and routes its tap to a handler. Each of the three choice groups tracks
 * its selected button in a last-chosen field; choose hands the selection on, and build seeds each
 * field from the reading settings. Handlers turn a tag into a number and pass it through tell, as
 * the slider and font buttons do with their values.
 */
#include "Reader/OldReadingSettingView.h"

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/Screen.h"

namespace {}  // namespace

OldReadingSettingView::OldReadingSettingView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color(0, 0, 0, 0.9));
}

std::shared_ptr<OldReadingSettingView> OldReadingSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<OldReadingSettingView>(frame);
  // build runs as the factory's second step; the constructor alone adds no controls.
  panel->build();
  return panel;
}

std::shared_ptr<ui::Button> OldReadingSettingView::button(int tag,
                                                          void (OldReadingSettingView::*action)(ui::Control&)) {
  auto b = ui::Button::create(ui::ButtonType::Custom);
  b->setTag(tag);
  // The tap calls the member handler with the button as the sender, so handlers shared within a
  // group tell their buttons apart by tag.
  b->addAction(ui::ControlEventTouchUpInside, [this, action](ui::Control& c, const ui::Event*) { (this->*action)(c); });
  addSubview(b);
  return b;
}

void OldReadingSettingView::build() {
  auto& config = ReadConfigManager::sharManager();
  auto setBackgrounds = [](const std::shared_ptr<ui::Button>& b, const char* normal, const char* other,
                           unsigned otherState) {
    b->setBackgroundImage(UIImageEx::imageNamed(normal), ui::ControlStateNormal);
    // The second picture goes with the state passed in: highlighted for the sun and font buttons,
    // selected for the layout buttons.
    b->setBackgroundImage(UIImageEx::imageNamed(other), otherState);
  };
  brightSmallSunBtn_ = button(1101, &OldReadingSettingView::brightSunBtnClick);
  setBackgrounds(brightSmallSunBtn_, "set_bright_sun_btn_normal", "set_bright_sun_btn_selete",
                 ui::ControlStateHighlighted);
  brightBigSunBtn_ = button(1102, &OldReadingSettingView::brightSunBtnClick);
  setBackgrounds(brightBigSunBtn_, "set_bright_sun_btn_normal", "set_bright_sun_btn_selete",
                 ui::ControlStateHighlighted);
  brightProgressView_ = std::make_shared<ui::Slider>(gfx::Rect());
  // The slider runs from 40 to 100 and starts at the stored brightness percent; each value-changed
  // event is passed on.
  brightProgressView_->setMinimumValue(40.0);
  brightProgressView_->setMaximumValue(100.0);
  brightProgressView_->setValue(config.getBrightPercent());
  brightProgressView_->setMaximumTrackTintColor(UIColorEx::colorFromHex("959595"));
  brightProgressView_->setMinimumTrackTintColor(UIColorManage::getThemeColor());
  brightProgressView_->addAction(ui::ControlEventValueChanged,
                                 [this](ui::Control& c, const ui::Event*) { brightProgressViewSlider(c); });
  addSubview(brightProgressView_);

  fontSmallBtn_ = button(1201, &OldReadingSettingView::fontBtnClick);
  setBackgrounds(fontSmallBtn_, "set_font_small_btn_normal", "set_font_small_btn_selete", ui::ControlStateHighlighted);
  fontBigBtn_ = button(1202, &OldReadingSettingView::fontBtnClick);
  setBackgrounds(fontBigBtn_, "set_font_big_btn_normal", "set_font_big_btn_selete", ui::ControlStateHighlighted);

  typesetTogetherBtn_ = button(1301, &OldReadingSettingView::typesetBtnClick);
  setBackgrounds(typesetTogetherBtn_, "set_typeset_together_btn_normal", "set_typeset_together_btn_selete",
                 ui::ControlStateSelected);
  typesetModerateBtn_ = button(1302, &OldReadingSettingView::typesetBtnClick);
  setBackgrounds(typesetModerateBtn_, "set_typeset_moderater_btn_normal", "set_typeset_moderater_btn_selete",
                 ui::ControlStateSelected);
  typesetLooselyBtn_ = button(1303, &OldReadingSettingView::typesetBtnClick);
  setBackgrounds(typesetLooselyBtn_, "set_typeset_loosely_btn_normal", "set_typeset_loosely_btn_selete",
                 ui::ControlStateSelected);
  typesetOriginalBtn_ = button(1304, &OldReadingSettingView::typesetBtnClick);
  setBackgrounds(typesetOriginalBtn_, "set_typeset_original_btn_normal", "set_typeset_original_btn_selete",
                 ui::ControlStateSelected);

  styleReadSimulatedBtn_ = button(1401, &OldReadingSettingView::styleReadBtnClick);
  styleReadSimulatedBtn_->setTitle("仿真");
  styleReadTranslationBtn_ = button(1402, &OldReadingSettingView::styleReadBtnClick);
  styleReadTranslationBtn_->setTitle("平移");
  for (const auto& b : {styleReadSimulatedBtn_, styleReadTranslationBtn_}) {
    b->setTitleColor(UIColorEx::colorFromHex("e1e1e1"), ui::ControlStateNormal);
    // Only the selected state tints the title in the theme colour, and that state is what choose
    // flips.
    b->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateSelected);
    b->setTitleFont(gfx::Font::systemFont(15));
    b->setBackgroundImage(UIImageEx::imageNamed("set_btn_backgroud_normal").stretchable(5, 5), ui::ControlStateNormal);
    b->setBackgroundImage(UIImageEx::imageNamed("set_btn_backgroud_selete").stretchable(5, 5),
                          ui::ControlStateSelected);
  }

  styleBackgroundWhiteBtn_ = button(1501, &OldReadingSettingView::styleBackgroundBtnClick);
  styleBackgroundWhiteBtn_->setBackgroundColor(UIColorEx::colorFromHex("f5eedf"));
  styleBackgroundYellowBtn_ = button(1502, &OldReadingSettingView::styleBackgroundBtnClick);
  styleBackgroundYellowBtn_->setBackgroundColor(UIColorEx::colorFromHex("cdbda0"));
  // Only the yellow circle carries a picture over its colour.
  styleBackgroundYellowBtn_->setBackgroundImage(UIImageEx::imageNamed("theme_paper_thumb"), ui::ControlStateNormal);
  styleBackgroundBlueBtn_ = button(1503, &OldReadingSettingView::styleBackgroundBtnClick);
  styleBackgroundBlueBtn_->setBackgroundColor(UIColorEx::colorFromHex("e9e9e9"));
  styleBackgroundGreenBtn_ = button(1504, &OldReadingSettingView::styleBackgroundBtnClick);
  styleBackgroundGreenBtn_->setBackgroundColor(UIColorEx::colorFromHex("a1c49b"));
  for (const auto& b :
       {styleBackgroundWhiteBtn_, styleBackgroundYellowBtn_, styleBackgroundBlueBtn_, styleBackgroundGreenBtn_}) {
    // One shared ring picture marks whichever circle is selected.
    b->setBackgroundImage(UIImageEx::imageNamed("set_round_selete"), ui::ControlStateSelected);
  }

  // The current settings.
  switch (config.getLayoutStyle()) {
    // Stored styles 2, 3 and 4 select their own buttons. Any other value, 1 included, selects the
    // original-layout button, which typesetBtnClick reports as 1.
    case 2:
      choose(lastTypesetBtn_, typesetTogetherBtn_);
      break;
    case 3:
      choose(lastTypesetBtn_, typesetModerateBtn_);
      break;
    case 4:
      choose(lastTypesetBtn_, typesetLooselyBtn_);
      break;
    default:
      choose(lastTypesetBtn_, typesetOriginalBtn_);
      break;
  }
  // The slide animation selects the translation button; every other animation selects the
  // simulated one.
  choose(lastStyleReadBtn_,
         config.getTurnPageAnimation() == XRTurnPageAnimationSlide ? styleReadTranslationBtn_ : styleReadSimulatedBtn_);
  // Theme 1 maps to blue, 2 to green, 3 to white and 4 to yellow. In night mode, or for any other
  // index, no circle is selected.
  if (!config.isNeightMode()) {
    switch (ReadThemeManager::shareManager().getCurrentThemIndex()) {
      case 1:
        choose(lastStyleBackgroundBtn_, styleBackgroundBlueBtn_);
        break;
      case 2:
        choose(lastStyleBackgroundBtn_, styleBackgroundGreenBtn_);
        break;
      case 3:
        choose(lastStyleBackgroundBtn_, styleBackgroundWhiteBtn_);
        break;
      case 4:
        choose(lastStyleBackgroundBtn_, styleBackgroundYellowBtn_);
        break;
      default:
        break;
    }
  }
}

void OldReadingSettingView::layoutSubviews() {
  const double sw = ui::Screen::main().bounds().width();
  // l centres a 275-point block: two 111-point buttons placed 164 apart span 275, and so do four
  // 56-point layout buttons with 17-point gaps. On a 320-point screen l is 22.5.
  const double l = (sw - 275) / 2;
  brightSmallSunBtn_->setFrame(gfx::Rect(15, 17, 18, 18));
  // The slider and both suns share the small sun's vertical centre, y 26.
  const double sunCentre = 17 + 18 / 2.0;
  brightProgressView_->setFrame(gfx::Rect(48, 0, sw - 100, 40));
  brightProgressView_->setCenter({brightProgressView_->center().x, sunCentre});
  const gfx::Rect slider = brightProgressView_->frame();
  // The big sun starts 15 points after the slider. On a 320-point screen the slider spans 48 to
  // 268 and the big sun 283 to 305.
  brightBigSunBtn_->setFrame(gfx::Rect(slider.origin.x + slider.width() + 15, 0, 22, 22));
  brightBigSunBtn_->setCenter({brightBigSunBtn_->center().x, sunCentre});
  fontSmallBtn_->setFrame(gfx::Rect(l, 65, 111, 30));
  fontBigBtn_->setFrame(gfx::Rect(l + 164, 65, 111, 30));
  double x = l;
  for (const auto& b : {typesetTogetherBtn_, typesetModerateBtn_, typesetLooselyBtn_, typesetOriginalBtn_}) {
    b->setFrame(gfx::Rect(x, 126.5, 56, 27));
    x += 56 + 17;
  }
  styleReadSimulatedBtn_->setFrame(gfx::Rect(l, 182, 111, 30));
  styleReadTranslationBtn_->setFrame(gfx::Rect(l + 164, 182, 111, 30));
  x = 15;
  for (const auto& b :
       {styleBackgroundWhiteBtn_, styleBackgroundYellowBtn_, styleBackgroundBlueBtn_, styleBackgroundGreenBtn_}) {
    b->setFrame(gfx::Rect(x, 243.5, 40, 40));
    b->layer().setCornerRadius(20);
    b->setClipsToBounds(true);
    // The step spreads the four 40-point circles from x 15 so that the last one ends 15 points
    // from the screen's right edge. On 320 points the step is about 83.3, and the last circle
    // spans 265 to 305.
    x += 40 + (sw - 190) / 3;
  }
}

void OldReadingSettingView::choose(std::shared_ptr<ui::Button>& last, const std::shared_ptr<ui::Button>& chosen) {
  // Selection is flipped rather than set, so this relies on the chosen button starting unselected
  // and the previous one selected. The previous button is enabled again, and the chosen one is
  // disabled so a second tap cannot flip it back.
  if (last && last != chosen) {
    last->setUserInteractionEnabled(true);
    last->setSelected(!last->isSelected());
  }
  last = chosen;
  chosen->setSelected(!chosen->isSelected());
  chosen->setUserInteractionEnabled(false);
}

void OldReadingSettingView::brightSunBtnClick(ui::Control& sender) { (void)sender.tag(); }

void OldReadingSettingView::brightProgressViewSlider(ui::Control& sender) {
  const double value = static_cast<ui::Slider&>(sender).value();
  tell([&](auto& d) { d.oldReadingSettingViewBrightValue(*this, value); });
}

void OldReadingSettingView::fontBtnClick(ui::Control& sender) {
  // Any tag other than 1201, the small button's, counts as a step up.
  const bool bigger = sender.tag() != 1201;
  tell([&](auto& d) { d.oldReadingSettingViewFontIncreased(*this, bigger); });
}

std::shared_ptr<ui::Button> OldReadingSettingView::byTag(int tag) const {
  // Only the three choice groups are searched. An unknown tag yields null, and the calling handler
  // still reports.
  for (const auto& b : {typesetTogetherBtn_, typesetModerateBtn_, typesetLooselyBtn_, typesetOriginalBtn_,
                        styleReadSimulatedBtn_, styleReadTranslationBtn_, styleBackgroundWhiteBtn_,
                        styleBackgroundYellowBtn_, styleBackgroundBlueBtn_, styleBackgroundGreenBtn_}) {
    if (b->tag() == tag) return b;
  }
  return nullptr;
}

void OldReadingSettingView::typesetBtnClick(ui::Control& sender) {
  if (auto b = byTag(sender.tag())) choose(lastTypesetBtn_, b);
  // Tags 1301 to 1303 report styles 2 to 4 and tag 1304 reports 1, the same pairs build reads. An
  // unknown tag reports 3.
  int64_t style = 3;
  switch (sender.tag()) {
    case 1301:
      style = 2;
      break;
    case 1302:
      style = 3;
      break;
    case 1303:
      style = 4;
      break;
    case 1304:
      style = 1;
      break;
    default:
      break;
  }
  tell([&](auto& d) { d.oldReadingSettingViewLayoutStyleSelected(*this, style); });
}

void OldReadingSettingView::styleReadBtnClick(ui::Control& sender) {
  if (auto b = byTag(sender.tag())) choose(lastStyleReadBtn_, b);
  // Tag 1401 means the curl animation; any other tag means slide.
  const XRTurnPageAnimation mode = sender.tag() == 1401 ? XRTurnPageAnimationCurl : XRTurnPageAnimationSlide;
  tell([&](auto& d) { d.oldReadingSettingViewPageAnimationSelected(*this, mode); });
}

void OldReadingSettingView::styleBackgroundBtnClick(ui::Control& sender) {
  if (auto b = byTag(sender.tag())) choose(lastStyleBackgroundBtn_, b);
  // Each circle reports its build theme index less one: white 2, yellow 3, blue 0, green 1. An
  // unknown tag reports 0.
  int64_t item = 0;
  switch (sender.tag()) {
    case 1501:
      item = 2;
      break;
    case 1502:
      item = 3;
      break;
    case 1503:
      item = 0;
      break;
    case 1504:
      item = 1;
      break;
    default:
      break;
  }
  tell([&](auto& d) { d.oldReadingSettingViewItemClickedAtIndex(*this, item); });
}

void OldReadingSettingView::setIncreaseBtnEnable(bool on) {
  // Each of these two setters re-enables the opposite button, so after either call at most one
  // font button is disabled.
  fontBigBtn_->setEnabled(on);
  fontSmallBtn_->setEnabled(true);
}

void OldReadingSettingView::setDecreaseBtnEnable(bool on) {
  fontSmallBtn_->setEnabled(on);
  fontBigBtn_->setEnabled(true);
}
