// The reading screen's side of the look commands: the old settings panel and the AS font,
// brightness and more panels hand their command to ReadingLook and do what it answers; the
// popover panels' rows, the item picker's choices and the tool bars' day and night buttons go
// to the screen's OlderReadingPanels, which ask the look and the screen's `followLook`.
#include <optional>

#include "OlderPanels/Panels/ASBaseSettingView.h"
#include "ReadCore/Layout/TextReader.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/JWMainBackView.h"
#include "Reader/ReaderBrightView.h"
#include "Reader/ReadingLook.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "ui/ViewController.h"

namespace {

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
  OlderReadingPanels::setFontManagerFactory(std::move(factory));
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
      ring_.forEach([](XRReadingView& page) { page.setNeedsDisplay(); });
      return;
    case LookThen::kRedraw:
      // The pages again in the new look, without a new layout, and the views that follow the look.
      turn_->redraw();
      relayoutLookViews();
      if (const auto& bar = olderPanels_->toolBar()) bar->requestAdjustTheme();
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
    // A layout preset rebuilds the views of the turn mode; a font step the pages (and the
    // curl's controller with them).
    if (layoutStyle)
      me->rebuildForMode();
    else
      me->turn_->redraw();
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

void XRReadingViewController::oldReadingLightModeClicked() { olderPanels_->lightModeClicked(); }

void XRReadingViewController::themeAction(ui::Button&) { olderPanels_->themeAction(); }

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
  olderPanels_->segmentClicked(control, index);
}

// ---- The item picker: the source the panel's action chose.

int64_t XRReadingViewController::numberOfItem() { return olderPanels_->numberOfItem(); }

gfx::Size XRReadingViewController::sizeOfItemAtIndex(int64_t index) { return olderPanels_->sizeOfItemAtIndex(index); }

std::shared_ptr<XRPickerItem> XRReadingViewController::itemAtIndex(int64_t index) {
  return olderPanels_->itemAtIndex(index);
}

int64_t XRReadingViewController::curItemIndex() { return olderPanels_->curItemIndex(); }

void XRReadingViewController::itemPickerItemClickedAtIndex(XRItemPickerView&, int64_t index) {
  olderPanels_->itemClicked(index);
}
