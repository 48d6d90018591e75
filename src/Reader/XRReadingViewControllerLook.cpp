// The reading screen's side of the look commands: the old settings panel, the AS font,
// brightness and more panels, the popover font and skin panels, the item picker's choices and the
// tool bars' day and night buttons hand their command to ReadingLook and do what it answers.
#include <optional>

#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "ReadCore/Layout/TextReader.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/JWMainBackView.h"
#include "Reader/LookPickerSource.h"
#include "Reader/ReaderBrightView.h"
#include "Reader/ReadingLook.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "svc/Analytics.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

XRReadingViewController::FontManagerFactory& fontManagerFactory() {
  static XRReadingViewController::FontManagerFactory factory;
  return factory;
}

// A font step from either panel that offers one: the panel's step button follows the limit.
template <class Panel>
LookChange stepFontSize(ReadingLook& look, Panel& panel, bool increased) {
  if (increased) {
    const LookChange change = look.bigger();
    panel.setIncreaseBtnEnable(look.canBeBigger());
    return change;
  }
  const LookChange change = look.smaller();
  panel.setDecreaseBtnEnable(look.canBeSmaller());
  return change;
}

}  // namespace

void XRReadingViewController::setFontManagerFactory(FontManagerFactory factory) {
  fontManagerFactory() = std::move(factory);
}

// ---- What follows a command.

void XRReadingViewController::followLook(const LookChange& change) {
  if (change.nightEnded && popupView()) popupView()->requestReLayout();
  switch (change.then) {
    case LookThen::kNothing:
      return;
    case LookThen::kDim:
      blView_->setCurBlightPercent(change.value);
      return;
    case LookThen::kRelayout:
      relayout(std::nullopt);
      return;
    case LookThen::kRelayoutStyle:
      relayout(change.value);
      return;
    case LookThen::kRelayoutNow:
      // On the main thread, without the busy indicator: the page keeps its first character.
      if (!session_->reader() || session_->isWorking()) return;
      session_->reader()->resetPageInfo(getLayoutRect());
      ring_.removeAll();
      rebuildForMode();
      session_->notePosition();
      return;
    case LookThen::kRepaint:
      for (const auto& page : {ring_.current(), ring_.prev(), ring_.next()})
        if (page) page->setNeedsDisplay();
      return;
    case LookThen::kRedraw:
      // The pages again in the new look, without a new layout, and the views that follow the look.
      turn_->redraw();
      relayoutLookViews();
      if (olderToolBar_) olderToolBar_->requestAdjustTheme();
      updateArrwoView();
      return;
    case LookThen::kRebuildTurn:
      changePageAnimation(XRTurnPageAnimation(change.value));
      return;
  }
}

// The views around the pages that take their colours from the look.
void XRReadingViewController::relayoutLookViews() {
  bgView_->setNeedsLayout();
  setToolBarAdjustTheme();
  addMarkView_->setNeedsLayout();
  if (markView_) markView_->setNeedsLayout();
  if (percentSliderView()) percentSliderView()->setNeedsLayout();
}

void XRReadingViewController::relayout(std::optional<int64_t> layoutStyle) {
  if (!session_->reader() || session_->isWorking()) return;
  startAnimation();
  auto me = self();
  session_->relayout(getLayoutRect(), layoutStyle, [me, layoutStyle] {
    me->stopAnimation();
    // A layout preset rebuilds the views of the turn mode; a font step only the pages.
    if (layoutStyle)
      me->rebuildForMode();
    else
      me->updateView();
  });
}

// ---- The old settings panel.

void XRReadingViewController::oldReadingSettingViewBrightValue(OldReadingSettingView&, double value) {
  followLook(look_->brightness(value));
}

void XRReadingViewController::oldReadingSettingViewFontIncreased(OldReadingSettingView& view, bool increased) {
  followLook(stepFontSize(*look_, view, increased));
}

void XRReadingViewController::oldReadingSettingViewLayoutStyleSelected(OldReadingSettingView&, int64_t style) {
  followLook(look_->layoutStyle(style));
}

void XRReadingViewController::oldReadingSettingViewPageAnimationSelected(OldReadingSettingView&,
                                                                         XRTurnPageAnimation mode) {
  followLook(look_->turnMode(mode));
}

void XRReadingViewController::oldReadingSettingViewItemClickedAtIndex(OldReadingSettingView&, int64_t item) {
  followLook(look_->theme(item));
}

// ---- Day and night from the tool bars.

void XRReadingViewController::oldReadingLightModeClicked() {
  look_->night();
  // This button redraws the pages in place in every turn mode (no new curl controller) and
  // leaves the status bar and the arrow alone.
  updateView();
  relayoutLookViews();
}

void XRReadingViewController::themeAction(ui::Button&) {
  const LookChange change = look_->night();
  ui::StatusBar::shared().setStyle(look_->isNight() ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default);
  followLook(change);
  setMarkBtnImg();
  svc::Analytics::event("themeMode");
}

// ---- The AS panels.

void XRReadingViewController::asFontSettingViewFontSizeClicked(ASFontSettingView&, int64_t size) {
  followLook(look_->fontSize(size));
}

void XRReadingViewController::asFontSettingViewFontIncreased(ASFontSettingView& panel, bool increased) {
  followLook(stepFontSize(*look_, panel, increased));
}

void XRReadingViewController::asBrightSettingViewBrightValue(ASBrightSettingView&, double value) {
  followLook(look_->brightness(value));
}

void XRReadingViewController::settingViewPageAnimationSelected(ASMoreSettingView&, XRTurnPageAnimation mode) {
  followLook(look_->turnMode(mode));
}

void XRReadingViewController::settingViewLayoutStyleSelected(ASMoreSettingView&, int64_t style) {
  followLook(look_->layoutStyle(style));
}

void XRReadingViewController::settingViewFontSizeType(ASMoreSettingView&, int64_t type) {
  followLook(look_->fontSizeType(type));
}

// ---- The popover font and skin panels.

void XRReadingViewController::brightnessChanged(ui::Slider& slider) { followLook(look_->brightness(slider.value())); }

void XRReadingViewController::segmentControlClickedAtIndex(JWSegmentControl& control, int64_t index) {
  switch (control.tag()) {
    case 1:
      return followLook(look_->fontSizeRow(index));
    case 2:
      return followLook(look_->paragraphRow(index));
    case 3:
      // The skin panel's row (夜间模式, 白天模式) shares the tag with the underline row: it
      // switches night mode as the tool bar's button does and leaves the underline alone.
      if (!std::dynamic_pointer_cast<JWSkinSettingView>(control.superview()))
        return followLook(look_->underlineRow(index));
      if ((index == 1 || index == 3) && look_->isNight() != (index == 1)) themeAction(*control.leftButton());
      return;
    default:
      return;
  }
}

// ---- The item picker: the source the panel's action chose.

int64_t XRReadingViewController::numberOfItem() { return pickerSource_ ? pickerSource_->count() : 0; }

gfx::Size XRReadingViewController::sizeOfItemAtIndex(int64_t index) {
  return pickerSource_ ? pickerSource_->sizeAt(index) : gfx::Size(44, 44);
}

std::shared_ptr<XRPickerItem> XRReadingViewController::itemAtIndex(int64_t index) {
  return pickerSource_ ? pickerSource_->itemAt(index) : nullptr;
}

int64_t XRReadingViewController::curItemIndex() { return pickerSource_ ? pickerSource_->current() : 0; }

void XRReadingViewController::itemPickerItemClickedAtIndex(XRItemPickerView&, int64_t index) {
  if (pickerSource_) pickerSource_->choose(index);
}

void XRReadingViewController::chooseFont(const std::optional<std::string>& name) {
  if (session_->isWorking()) return;
  auto nav = navigationController();
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), false, false, 0);
  if (!name) {
    // The font manager takes over; the font stays as it was.
    readerapp::setShouldAutoRotateStatusBar(false);
    JWAnimationView::stopAnimation();
    if (auto& factory = fontManagerFactory()) {
      auto window = readerapp::keyWindow();
      auto root = window ? ui::rootViewController(*window) : nullptr;
      if (auto page = factory(); page && root) {
        auto stack = MCNavigationController::create(page);
        // Over whatever the root presents already (the reading screen itself, when it was presented).
        auto presenter = root;
        while (auto shown = presenter->presentedViewController()) presenter = shown;
        presenter->presentViewController(stack, true);
      }
    }
    dismissPopView();
    return;
  }
  auto me = self();
  look_->chooseFont(*name, [me](const LookChange& change) {
    JWAnimationView::stopAnimation();
    me->followLook(change);
  });
}
