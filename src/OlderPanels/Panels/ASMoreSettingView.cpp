/*
 * Builds the AS "more" panel and turns its controls' events into delegate calls. create() makes
 * the panel and only then runs build(), since build() asks the panel for its own shared pointer
 * through shared(). build() adds a page-turn row on a phone only, then the layout-style and
 * font-size-type rows and three buttons. dress() fills each row and selects the entry that matches
 * the setting read from ReadConfigManager. segmentedControlTouchedAtIndex() maps a touched index
 * back to a setting value for the delegate, and layoutSubviews() stacks the rows and either places
 * or collapses the buttons depending on isOnline_.
 */
#include "OlderPanels/Panels/ASMoreSettingView.h"

#include "OlderPanels/Panels/OlderPanelLook.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "base/Bundle.h"

namespace {

// An empty image is returned unchanged. Any other image becomes resizable with the same cap on all
// four edges, so it can stretch to any segment width without distorting its corners.
gfx::Image tabArt(const char* name, double cap) {
  const gfx::Image image = readerpanel::image(name);
  return image.isEmpty() ? image : image.resizable(gfx::EdgeInsets(cap, cap, cap, cap));
}

}  // namespace

ASMoreSettingView::ASMoreSettingView(const gfx::Rect& frame) : ASBaseSettingView(frame) {}

std::shared_ptr<ASMoreSettingView> ASMoreSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<ASMoreSettingView>(frame);
  panel->build();
  return panel;
}

void ASMoreSettingView::build() {
  buildBase();
  isOnline_ = true;
  // Each segmented control gets the panel as its delegate, which is why the panel must already be
  // owned by a shared pointer at this point.
  auto me = std::static_pointer_cast<ASMoreSettingView>(shared());
  // The page-turn row and its separator exist only off a tablet. On a tablet pageAnimationSegment_
  // and lineView_ stay null, and layoutSubviews() checks for that.
  if (!readerpanel::isPad()) {
    pageAnimationSegment_ = std::make_shared<ui::SegmentedControl>();
    pageAnimationSegment_->setDelegate(me);
    setPageAnimationSegmentControl();
    lineView_ = std::make_shared<ui::View>();
    addSubview(pageAnimationSegment_);
    addSubview(lineView_);
  }
  layoutStyleSegment_ = std::make_shared<ui::SegmentedControl>();
  layoutStyleSegment_->setDelegate(me);
  setLayoutStyleSegmentControl();
  fontSizeTypeSegment_ = std::make_shared<ui::SegmentedControl>();
  fontSizeTypeSegment_->setDelegate(me);
  setFontSizeTypeSegmentControl();
  lineView1_ = std::make_shared<ui::View>();
  lineView2_ = std::make_shared<ui::View>();
  for (const auto& v : {std::shared_ptr<ui::View>(layoutStyleSegment_), std::shared_ptr<ui::View>(fontSizeTypeSegment_),
                        lineView1_, lineView2_})
    addSubview(v);
  // Any type other than 0 makes the base use the right-hand background art.
  setSettingType(1);
  std::weak_ptr<ASMoreSettingView> weak = me;
  // The action holds the panel weakly. The panel owns the button as a subview, so a strong capture
  // would keep the panel alive through its own button. After the panel is gone, a tap does
  // nothing.
  auto button = [this, weak](std::shared_ptr<ui::Button>& b, void (ASMoreSettingView::*action)()) {
    b = ui::Button::create(ui::ButtonType::Custom);
    b->addAction(ui::ControlEventTouchUpInside, [weak, action](ui::Control&, const ui::Event*) {
      if (auto panel = weak.lock()) ((*panel).*action)();
    });
    addSubview(b);
  };
  button(changeSourceBtn_, &ASMoreSettingView::changeSourceClicked);
  button(swapBtn_, &ASMoreSettingView::doSwapChapterClicked);
  button(rightBtn_, &ASMoreSettingView::showRightClicked);
  rightBtn_->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateNormal);
}

// Only a middle segment gets a normal-state background. The first and last show the control's
// background until they are highlighted or selected, when they take the left or right art with a
// 4-point cap. A middle segment uses a 2-point cap instead.
void ASMoreSettingView::dress(ui::SegmentedControl& control, const std::vector<const char*>& keys, int selected) {
  control.setBackgroundImage(tabArt("setting_tab_bg_n", 6));
  control.setContentInsets(gfx::EdgeInsets());
  control.setSeparatorImage(gfx::Image());
  control.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleRightMargin |
                              ui::AutoresizingFlexibleBottomMargin);
  // The unselected title colour is a fixed grey at night and the theme colour by day. It is read
  // once here, so a later change of night mode reaches the titles only when a row is dressed
  // again.
  const gfx::Color normal = readerpanel::isNight() ? readerpanel::hexColor("afb7c5") : UIColorManage::getThemeColor();
  std::vector<std::shared_ptr<ui::Button>> buttons;
  for (size_t i = 0; i < keys.size(); ++i) {
    auto b = ui::Button::create(ui::ButtonType::Custom);
    const bool first = i == 0, last = i + 1 == keys.size();
    const gfx::Image chosen = first  ? tabArt("setting_tab_left_f", 4)
                              : last ? tabArt("setting_tab_right_f", 4)
                                     : tabArt("setting_tab_middle_f", 2);
    for (unsigned state : {unsigned(ui::ControlStateHighlighted), unsigned(ui::ControlStateSelected),
                           unsigned(ui::ControlStateSelected | ui::ControlStateHighlighted)})
      b->setBackgroundImage(chosen, state);
    if (!first && !last) b->setBackgroundImage(tabArt("setting_tab_middle_n", 2), ui::ControlStateNormal);
    const std::string title = base::Bundle::localizedString(keys[i]);
    for (unsigned state :
         {unsigned(ui::ControlStateNormal), unsigned(ui::ControlStateSelected), unsigned(ui::ControlStateHighlighted)})
      b->setTitle(title, state);
    b->setTitleColor(normal, ui::ControlStateNormal);
    for (unsigned state : {unsigned(ui::ControlStateSelected), unsigned(ui::ControlStateHighlighted),
                           unsigned(ui::ControlStateSelected | ui::ControlStateHighlighted)})
      b->setTitleColor(gfx::Color::white(), state);
    b->setTitleFont(gfx::Font::systemFont(15));
    buttons.push_back(b);
  }
  control.setSegments(std::move(buttons));
  control.setSelectedIndex(selected);
}

void ASMoreSettingView::setPageAnimationSegmentControl() {
  const XRTurnPageAnimation mode = ReadConfigManager::sharManager().getTurnPageAnimation();
  // Curl selects index 2, Scroll index 1, and any other mode index 0.
  dress(*pageAnimationSegment_, {"Classic", "UpDown", "Page"},
        mode == XRTurnPageAnimationCurl     ? 2
        : mode == XRTurnPageAnimationScroll ? 1
                                            : 0);
}

void ASMoreSettingView::setLayoutStyleSegmentControl() {
  const int style = ReadConfigManager::sharManager().getLayoutStyle();
  // Stored styles 1 to 4 select indices 0 to 3. Any value outside that range falls back to the
  // first entry.
  dress(*layoutStyleSegment_, {"Original", "Compact", "Moderate", "Loose"}, style >= 1 && style <= 4 ? style - 1 : 0);
}

void ASMoreSettingView::setFontSizeTypeSegmentControl() {
  const bool steps = ReadConfigManager::sharManager().getChangeFontSizeType() != 0;
  dress(*fontSizeTypeSegment_, {"Classic Font Size", "Custom Font Size"}, steps ? 1 : 0);
}

// The touched row is found by comparing addresses. Any control that is neither the page-turn row
// nor the layout row is treated as the font-size-type row. When the delegate has expired, nothing
// is reported.
void ASMoreSettingView::segmentedControlTouchedAtIndex(ui::SegmentedControl& control, int index) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (&control == pageAnimationSegment_.get()) {
    // Index 0 reports Slide, index 1 reports Scroll, and any other index reports Curl. This is the
    // reverse of the mapping setPageAnimationSegmentControl() uses to preselect.
    delegate->settingViewPageAnimationSelected(*this, index == 0   ? XRTurnPageAnimationSlide
                                                      : index == 1 ? XRTurnPageAnimationScroll
                                                                   : XRTurnPageAnimationCurl);
  } else if (&control == layoutStyleSegment_.get()) {
    // Adding 1 sends style 1 to 4, the same range setLayoutStyleSegmentControl() reads. For
    // example, touching the third segment (index 2) reports style 3.
    if (index >= 0 && index <= 3) delegate->settingViewLayoutStyleSelected(*this, index + 1);
  } else if (index == 0 || index == 1) {
    delegate->settingViewFontSizeType(*this, index);
  }
}

void ASMoreSettingView::setIsOnline(bool online) {
  isOnline_ = online;
  setNeedsLayout();
}

// This runs on each online layout, so the normal-state art, which is taken from the night-aware
// image set, follows a change of night mode.
void ASMoreSettingView::setOnlineBtnImg() {
  const std::pair<std::shared_ptr<ui::Button>, const char*> buttons[] = {
      {changeSourceBtn_, "online_changeSource"}, {swapBtn_, "online_swap"}, {rightBtn_, "online_right"}};
  for (const auto& [button, name] : buttons) {
    button->setBackgroundImage(readerpanel::nightImage(std::string(name) + "_n"), ui::ControlStateNormal);
    button->setBackgroundImage(readerpanel::image(std::string(name) + "_p"), ui::ControlStateHighlighted);
  }
}

void ASMoreSettingView::changeSourceClicked() {
  if (auto d = delegate_.lock()) d->changeSource();
}

void ASMoreSettingView::doSwapChapterClicked() {
  if (auto d = delegate_.lock()) d->doSwapChapter();
}

void ASMoreSettingView::showRightClicked() {
  if (auto d = delegate_.lock()) d->showRight();
}

void ASMoreSettingView::layoutSubviews() {
  ASBaseSettingView::layoutSubviews();
  const double w = bounds().width();
  const double line = olderpanels::hairline();
  const gfx::Color lineColor = readerpanel::hexColor(readerpanel::isNight() ? "afb7c5" : "e0e0e0");
  // Rows start at y 30 on a tablet and at 69 below the page-turn row on a phone. Each later row
  // and separator is placed relative to y, so both layouts share one set of offsets.
  double y = 30;
  if (pageAnimationSegment_) {
    pageAnimationSegment_->setFrame(gfx::Rect(18, 20, w - 36, 29));
    lineView_->setFrame(gfx::Rect(10, 59, w - 24, line));
    lineView_->setBackgroundColor(lineColor);
    y = 69;
  }
  layoutStyleSegment_->setFrame(gfx::Rect(18, y, w - 36, 29));
  lineView1_->setFrame(gfx::Rect(10, y + 39, w - 24, line));
  lineView1_->setBackgroundColor(lineColor);
  fontSizeTypeSegment_->setFrame(gfx::Rect(18, y + 49, w - 36, 29));
  // Offline, the buttons and the last separator shrink to zero frames instead of being removed, so
  // going online again only needs setIsOnline(true) and a new layout.
  if (!isOnline_) {
    for (const auto& v : {std::shared_ptr<ui::View>(changeSourceBtn_), std::shared_ptr<ui::View>(swapBtn_),
                          std::shared_ptr<ui::View>(rightBtn_), lineView2_})
      v->setFrame(gfx::Rect());
    return;
  }
  setOnlineBtnImg();
  lineView2_->setFrame(gfx::Rect(10, y + 88, w - 24, line));
  lineView2_->setBackgroundColor(lineColor);
  const double b = kButtonSize, top = y + 98;
  if (ToolUtility::bAppstoreOnline()) {
    // The three 47-point buttons take 141 points, and the rest is split into four equal gaps. For
    // example, with a width of 300, g is 39.75 and the buttons start at 39.75, 126.5 and 213.25,
    // leaving 39.75 on the right.
    const double g = (w - 141) / 4;
    changeSourceBtn_->setFrame(gfx::Rect(g, top, b, b));
    swapBtn_->setFrame(gfx::Rect(2 * g + b, top, b, b));
    rightBtn_->setFrame(gfx::Rect(3 * g + 2 * b, top, b, b));
    rightBtn_->setHidden(false);
  } else {
    // Only two buttons are laid out, taking 94 points, so the rest is split into three gaps. The
    // rights button keeps its old frame but is hidden.
    const double g = (w - 94) / 3;
    changeSourceBtn_->setFrame(gfx::Rect(g, top, b, b));
    swapBtn_->setFrame(gfx::Rect(2 * g + b, top, b, b));
    rightBtn_->setHidden(true);
  }
}
