/*
 * Builds the older popover panels and their brightness row. buildBase() gives every panel a
 * stretchable background with a pointer whose x position follows settingViewType_. Each create()
 * makes the object and then runs build(), which reads the current settings once to preselect the
 * segment rows and the slider. setDelegate() hands one delegate object to every row, and each
 * JWSegmentControl tells the delegate which row it is through the tag set in build().
 * layoutSubviews() repeats the frames used in build() so the rows follow a size change.
 */
#include "OlderPanels/Panels/JWBaseSettingView.h"

#include <cmath>

#include "OlderPanels/Panels/OlderPanelLook.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"

namespace {

// An empty image passes through unchanged. Otherwise the night-aware image stretches at the given
// left and top caps, so one small picture can fill a panel of any size.
gfx::Image popoverArt(const char* name, double left, double top) {
  const gfx::Image image = readerpanel::nightImage(name);
  return image.isEmpty() ? image : image.stretchable(left, top);
}

std::shared_ptr<ui::Label> segmentLabel(const std::string& text) {
  auto label = std::make_shared<ui::Label>();
  label->setText(text);
  label->setFont(gfx::Font::systemFont(16));
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setBackgroundColor(gfx::Color::clear());
  return label;
}

}  // namespace

// ---- Base.

JWBaseSettingView::JWBaseSettingView(const gfx::Rect& frame) : ui::View(frame) {}

// The pointer is a subview of the background, so it draws over it. The background is added before
// anything a subclass adds, so the rows sit on top of both.
void JWBaseSettingView::buildBase() {
  setClipsToBounds(true);
  setBackgroundColor(gfx::Color::clear());
  bgView_ = std::make_shared<ui::ImageView>(popoverArt("popover_bg", 21, 16));
  bgView_->setClipsToBounds(false);
  pointerView_ = std::make_shared<ui::ImageView>(readerpanel::nightImage("popover_bg_pointer"));
  bgView_->addSubview(pointerView_);
  addSubview(bgView_);
}

// The pointer frame depends on the type, so the view is marked for layout and the pointer moves at
// the next pass.
void JWBaseSettingView::setSettingViewType(int64_t type) {
  settingViewType_ = type;
  setNeedsLayout();
}

// Any type other than 1, 2 or 3 gives an empty rect, so the pointer has no size and cannot be
// seen. For example, with a width of 320 the pointer starts at x 65, 140 or 160 for types 1, 2 and
// 3, at 18 points above the bottom.
gfx::Rect JWBaseSettingView::makePointerFrame() const {
  const double w = bounds().width(), h = bounds().height();
  double x = 0;
  switch (settingViewType_) {
    case 1:
      x = w / 2 - 95;
      break;
    case 2:
      x = w / 2 - 20;
      break;
    case 3:
      x = w / 2;
      break;
    default:
      return {};
  }
  return {x, h - 18, 30, 15};
}

void JWBaseSettingView::layoutSubviews() {
  bgView_->setFrame(gfx::Rect(0, 0, bounds().width(), bounds().height()));
  pointerView_->setFrame(makePointerFrame());
}

// ---- Brightness row.

BrightControlView::BrightControlView(const gfx::Rect& frame) : ui::View(frame) {}

std::shared_ptr<BrightControlView> BrightControlView::create(const gfx::Rect& frame) {
  auto row = std::make_shared<BrightControlView>(frame);
  row->build();
  return row;
}

void BrightControlView::build() {
  setBackgroundColor(gfx::Color::clear());
  bgView_ = std::make_shared<ui::ImageView>(popoverArt("brightness_bg", 6, 43));
  brightSmallView_ = std::make_shared<ui::ImageView>(readerpanel::image("brightness_min.png"));
  brightLargeView_ = std::make_shared<ui::ImageView>(readerpanel::image("brightness_max.png"));
  brightSlider_ = std::make_shared<ui::Slider>();
  brightSlider_->setMinimumValue(40);
  brightSlider_->setMaximumValue(100);
  // The slider starts at the stored percent, limited to the 40 to 100 range set just above.
  brightSlider_->setValue(ReadConfigManager::sharManager().getBrightPercent());
  const gfx::Image thumb = readerpanel::nightImage("slider_handle");
  brightSlider_->setThumbImage(thumb, ui::ControlStateNormal);
  brightSlider_->setThumbImage(thumb, ui::ControlStateHighlighted);
  brightSlider_->setMinimumTrackImage(popoverArt("slider_progress", 5, 9));
  brightSlider_->setMaximumTrackImage(popoverArt("slider", 5, 9));
  for (const auto& v : {std::shared_ptr<ui::View>(bgView_), std::shared_ptr<ui::View>(brightSmallView_),
                        std::shared_ptr<ui::View>(brightLargeView_), std::shared_ptr<ui::View>(brightSlider_)})
    addSubview(v);
}

void BrightControlView::setDelegate(std::weak_ptr<BrightControlViewDelegate> delegate) {
  // A previous action is removed first so that repeated calls do not stack handlers. A
  // sliderAction_ of 0 is taken to mean no action has been added yet.
  if (sliderAction_) brightSlider_->removeAction(sliderAction_);
  delegate_ = std::move(delegate);
  auto weak = delegate_;
  // The handler holds the delegate weakly. Once the delegate is gone, a value change is dropped.
  sliderAction_ = brightSlider_->addAction(ui::ControlEventValueChanged, [weak](ui::Control& c, const ui::Event*) {
    if (auto d = weak.lock()) d->brightnessChanged(static_cast<ui::Slider&>(c));
  });
}

void BrightControlView::layoutSubviews() {
  // Sizes are cut to whole points so that the icons and slider land on whole coordinates.
  const double w = std::trunc(bounds().width()), h = std::trunc(bounds().height());
  bgView_->setFrame(gfx::Rect(0, 0, w, h));
  // Both icons are centred vertically, and the small one also has the same margin on its left. For
  // example, in a row 43 high m is 15, n is 10, and the slider starts at x 42, y 11, with a width
  // of w minus 84.
  const double m = std::trunc((h - 13) / 2);
  brightSmallView_->setFrame(gfx::Rect(m, m, 12, 13));
  const double n = std::trunc((h - 23) / 2);
  brightLargeView_->setFrame(gfx::Rect(w - 23 - n, n, 22, 23));
  brightSlider_->setFrame(gfx::Rect(2 * m + 12, std::trunc((h - 20) / 2), w + 2 - 2 * h, 20));
}

// ---- Font panel.

JWFontSettingView::JWFontSettingView(const gfx::Rect& frame) : JWBaseSettingView(frame) {}

std::shared_ptr<JWFontSettingView> JWFontSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<JWFontSettingView>(frame);
  panel->build();
  return panel;
}

// Only 19 and 22 select the second and third size. Any other stored size, including 16, selects
// the first.
uint64_t JWFontSettingView::getFontIndexAtFontType() {
  switch (ReadConfigManager::sharManager().getFontSize()) {
    case 19:
      return 2;
    case 22:
      return 3;
    default:
      return 1;
  }
}

// Two-segment rows use types 1 and 3, the same types the labels are placed at, so spacing above
// zero selects the right-hand label.
uint64_t JWFontSettingView::getParaIndexAtParaType() {
  return ReadConfigManager::sharManager().getParagraphSpacing() > 0 ? 3 : 1;
}

uint64_t JWFontSettingView::getLineIndexAtLineType() { return ReadConfigManager::sharManager().isUnderLine() ? 3 : 1; }

// The rows are spaced 53 points apart, which is the 33-point row height plus a 20-point gap. The
// same frames are set again in layoutSubviews().
void JWFontSettingView::build() {
  buildBase();
  const double w = bounds().width();
  fontSegmentControl_ = JWSegmentControl::create(gfx::Rect(20, 30, w - 40, kRowHeight));
  fontSegmentControl_->setTag(1);
  fontSegmentControl_->setSelectIndex(getFontIndexAtFontType());
  paragraphControl_ = JWSegmentControl::create(gfx::Rect(20, 83, w - 40, kRowHeight));
  paragraphControl_->setTag(2);
  paragraphControl_->setSegmentButtonMode(JWSegmentControl::kTwoSegments);
  paragraphControl_->setSelectIndex(getParaIndexAtParaType());
  lineSegmentControl_ = JWSegmentControl::create(gfx::Rect(20, 136, w - 40, kRowHeight));
  lineSegmentControl_->setTag(3);
  lineSegmentControl_->setSegmentButtonMode(JWSegmentControl::kTwoSegments);
  lineSegmentControl_->setSelectIndex(getLineIndexAtLineType());
  brightControl_ = BrightControlView::create(gfx::Rect(20, 189, w - 40, 43));
  addSubview(fontSegmentControl_);
  addSubview(paragraphControl_);
  addSubview(lineSegmentControl_);
  addSubview(brightControl_);
  setSegmentButtonView();
  setSegmentButtonLabel(2);
  setSegmentButtonLabel(3);
}

void JWFontSettingView::setDelegate(std::weak_ptr<JWFontSettingViewDelegate> delegate) {
  delegate_ = delegate;
  // The same delegate object serves all four rows. If it has already expired when this runs, each
  // row gets an empty weak pointer and reports nothing.
  auto segments = std::weak_ptr<JWSegmentControlDelegate>(delegate.lock());
  for (const auto& control : {fontSegmentControl_, paragraphControl_, lineSegmentControl_})
    control->setDelegate(segments);
  brightControl_->setDelegate(std::weak_ptr<BrightControlViewDelegate>(delegate.lock()));
}

// Each icon sits at the segment type equal to its font index, so getFontIndexAtFontType() selects
// the matching icon. Icons ignore touches so that taps reach the control, and sizeIcons_ keeps a
// reference to them.
void JWFontSettingView::setSegmentButtonView() {
  const struct {
    const char* name;
    gfx::Size size;
    int64_t type;
  } icons[] = {{"btn_aa_small", {15, 11}, 1}, {"btn_aa_medium", {21, 14}, 2}, {"btn_aa_large", {29, 19}, 3}};
  for (const auto& icon : icons) {
    auto view = std::make_shared<ui::ImageView>(readerpanel::nightImage(icon.name));
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    view->setUserInteractionEnabled(false);
    fontSegmentControl_->setSegmentView(view, icon.type, icon.size);
    sizeIcons_.push_back(view);
  }
}

// Tag 2 is the paragraph-spacing row and gets 100-point labels. Tag 3 is the underline row and
// gets 50-point labels. Any other tag adds nothing.
void JWFontSettingView::setSegmentButtonLabel(int64_t tag) {
  auto control = tag == 2 ? paragraphControl_ : tag == 3 ? lineSegmentControl_ : nullptr;
  if (!control) return;
  const gfx::Size size = tag == 2 ? gfx::Size{100, 17} : gfx::Size{50, 17};
  const char* left = tag == 2 ? "- 段间距" : "无";
  const char* right = tag == 2 ? "+ 段间距" : "点线";
  for (const auto& [text, type] : {std::pair{left, int64_t(1)}, std::pair{right, int64_t(3)}}) {
    auto label = segmentLabel(text);
    label->setUserInteractionEnabled(false);
    control->setSegmentView(label, type, size);
    labels_.push_back(label);
  }
}

void JWFontSettingView::layoutSubviews() {
  JWBaseSettingView::layoutSubviews();
  const double w = bounds().width();
  fontSegmentControl_->setFrame(gfx::Rect(20, 30, w - 40, kRowHeight));
  paragraphControl_->setFrame(gfx::Rect(20, 83, w - 40, kRowHeight));
  lineSegmentControl_->setFrame(gfx::Rect(20, 136, w - 40, kRowHeight));
  brightControl_->setFrame(gfx::Rect(20, 189, w - 40, 43));
  // The labels take the colour of the night mode at each layout.
  for (const auto& label : labels_) label->setTextColor(olderpanels::textColor());
}

// ---- Skin panel.

JWSkinSettingView::JWSkinSettingView(const gfx::Rect& frame) : JWBaseSettingView(frame) {}

std::shared_ptr<JWSkinSettingView> JWSkinSettingView::create(const gfx::Rect& frame) {
  auto panel = std::make_shared<JWSkinSettingView>(frame);
  panel->build();
  return panel;
}

void JWSkinSettingView::build() {
  buildBase();
  nightThemeSegmentControl_ = JWSegmentControl::create(gfx::Rect(20, 20, bounds().width() - 40, 33));
  nightThemeSegmentControl_->setTag(3);
  nightThemeSegmentControl_->setSegmentButtonMode(JWSegmentControl::kTwoSegments);
  // isNeightTheme() is always false, so index 0 is selected here.
  nightThemeSegmentControl_->setSelectIndex(isNeightTheme() ? 1 : 0);
  addSubview(nightThemeSegmentControl_);
  setSegmentButtonLabel();
}

void JWSkinSettingView::setDelegate(std::weak_ptr<JWSegmentControlDelegate> delegate) {
  nightThemeSegmentControl_->setDelegate(std::move(delegate));
}

// Unlike the font panel's labels, these keep a fixed black text colour and are not refreshed at
// layout.
void JWSkinSettingView::setSegmentButtonLabel() {
  for (const auto& [text, type] : {std::pair{"夜间模式", int64_t(1)}, std::pair{"白天模式", int64_t(3)}}) {
    auto label = segmentLabel(text);
    label->setTextColor(readerpanel::hexColor("000000"));
    label->setUserInteractionEnabled(false);
    nightThemeSegmentControl_->setSegmentView(label, type, {80, 17});
  }
}

void JWSkinSettingView::layoutSubviews() {
  JWBaseSettingView::layoutSubviews();
  nightThemeSegmentControl_->setFrame(gfx::Rect(20, 20, bounds().width() - 40, 33));
}
