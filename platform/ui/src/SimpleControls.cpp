// Switch, slider, progress view, activity indicator and page control.
#include <algorithm>
#include <cmath>

#include "gfx/Canvas.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/PageControl.h"
#include "ui/ProgressView.h"
#include "ui/Slider.h"
#include "ui/Switch.h"
#include "ui/Touch.h"

namespace ui {

// --- Switch ---

Switch::Switch() {
  // The switch always has the fixed size 51 × 31. The frame constructor keeps only the given
  // origin.
  setFrame({0, 0, 51, 31});
  setOpaque(false);
}

Switch::Switch(const gfx::Rect& frame) : Switch() { setFrame({frame.origin, {51, 31}}); }

// The animated flag is ignored. Setting the value in code sends no ValueChanged; only a finished
// touch does.
void Switch::setOn(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::setOnTintColor(const gfx::Color& c) {
  onTint_ = c;
  setNeedsDisplay();
}

void Switch::setTintColor(const gfx::Color& c) {
  tint_ = c;
  setNeedsDisplay();
}

void Switch::endTrackingWithTouch(Touch* touch, const Event& event) {
  // The switch toggles only when the touch ends within the bounds grown by kTouchSlop on every
  // side. A null touch is ignored.
  if (!touch || !bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(touch->locationInView(this))) return;
  on_ = !on_;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged, &event);
}

void Switch::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  const double r = b.height() / 2;
  canvas.setFillColor(on_ ? onTint_ : tint_);
  canvas.fillRoundedRect(b, r);
  const double knob = b.height() - 2;
  // The knob's diameter is the height minus 2, with a 1-point inset. For 51 × 31 the knob is 29,
  // at x = 1 when off and x = 21 when on.
  const double x = on_ ? b.maxX() - 1 - knob : b.x() + 1;
  canvas.setFillColor(gfx::Color::white());
  canvas.fillEllipse({x, b.y() + 1, knob, knob});
}

// --- Slider ---

namespace {
constexpr double kThumb = 28;
constexpr double kTrackHeight = 2;
constexpr double kThumbSlop = 10;
}  // namespace

Slider::Slider() { setOpaque(false); }
Slider::Slider(const gfx::Rect& frame) : Slider() { setFrame(frame); }

void Slider::setValue(double value, bool animated) {
  // The upper bound is raised to at least min_, because std::clamp is undefined when the upper
  // bound is below the lower one.
  value_ = std::clamp(value, min_, std::max(min_, max_));
  (void)animated;  // the thumb is drawn: the new place shows with the next frame
  setNeedsDisplay();
}

void Slider::setMinimumValue(double v) {
  min_ = v;
  // Raising the minimum past the maximum pulls the maximum along. setValue then clamps the value
  // into the new range.
  if (max_ < min_) max_ = min_;
  setValue(value_);
}

void Slider::setMaximumValue(double v) {
  max_ = v;
  // Lowering the maximum below the minimum pulls the minimum down with it, and the value is
  // clamped again.
  if (min_ > max_) min_ = max_;
  setValue(value_);
}

void Slider::setMinimumTrackTintColor(const gfx::Color& c) {
  minTrack_ = c;
  setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(const gfx::Color& c) {
  maxTrack_ = c;
  setNeedsDisplay();
}

void Slider::setThumbImage(const gfx::Image& image, unsigned state) {
  thumbs_[state] = image;
  setNeedsDisplay();
}

gfx::Image Slider::thumbImageForState(unsigned state) const {
  // The image is looked up by the exact state first, then by Highlighted if that bit is set, then
  // by Normal. An empty result makes draw() paint the default circle.
  if (auto it = thumbs_.find(state); it != thumbs_.end()) return it->second;
  if (state & ControlStateHighlighted)
    if (auto it = thumbs_.find(ControlStateHighlighted); it != thumbs_.end()) return it->second;
  if (auto it = thumbs_.find(ControlStateNormal); it != thumbs_.end()) return it->second;
  return {};
}

gfx::Size Slider::thumbSize() const {
  const gfx::Image img = currentThumbImage();
  return img.isEmpty() ? gfx::Size{kThumb, kThumb} : img.size();
}

gfx::Rect Slider::trackRect() const {
  const gfx::Rect b = bounds();
  double h = kTrackHeight;
  // The track takes the height of the taller of the two track images, or 2 when there are none.
  if (!minTrackImage_.isEmpty()) h = minTrackImage_.size().height;
  if (!maxTrackImage_.isEmpty()) h = std::max(h, maxTrackImage_.size().height);
  return {b.x(), b.midY() - h / 2, b.width(), h};
}

void Slider::setMinimumTrackImage(const gfx::Image& image) {
  minTrackImage_ = image;
  setNeedsDisplay();
}

void Slider::setMaximumTrackImage(const gfx::Image& image) {
  maxTrackImage_ = image;
  setNeedsDisplay();
}

gfx::Rect Slider::thumbRect() const {
  const gfx::Rect b = bounds();
  const gfx::Size t = thumbSize();
  // The thumb moves over the width minus the thumb width, and an empty range keeps it at the left.
  // Example: width 228, thumb 28 and value 0.25 in [0, 1] give a travel of 200 and x = 50.
  const double f = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
  const double x = b.x() + f * std::max(0.0, b.width() - t.width);
  return {x, b.midY() - t.height / 2, t.width, t.height};
}

double Slider::valueAt(gfx::Point p) const {
  const gfx::Rect b = bounds();
  // This is the inverse of thumbRect. grabOffset_ keeps the thumb where it was grabbed under the
  // finger, and 1e-9 avoids dividing by zero when the bounds are no wider than the thumb. Example:
  // width 228, grab offset 14 and a touch at x = 114 give (114 − 14) / 200 = 0.5.
  const double travel = std::max(1e-9, b.width() - thumbSize().width);
  const double f = std::clamp((p.x - grabOffset_ - b.x()) / travel, 0.0, 1.0);
  return min_ + f * (max_ - min_);
}

bool Slider::beginTrackingWithTouch(Touch& touch, const Event&) {
  const gfx::Point p = touch.locationInView(this);
  const gfx::Rect thumb = thumbRect();
  // Tracking starts only within 10 points of the thumb, so a tap elsewhere on the track does not
  // move the value.
  if (!thumb.insetBy(-kThumbSlop, -kThumbSlop).contains(p)) return false;
  grabOffset_ = p.x - thumb.x();
  changedWhileTracking_ = false;
  return true;
}

bool Slider::continueTrackingWithTouch(Touch& touch, const Event& event) {
  const double v = valueAt(touch.locationInView(this));
  // Only a real change marks the drag as changed and, in continuous mode, sends ValueChanged.
  if (v != value_) {
    value_ = v;
    changedWhileTracking_ = true;
    setNeedsDisplay();
    if (continuous_) sendActionsForControlEvents(ControlEventValueChanged, &event);
  }
  return true;
}

void Slider::endTrackingWithTouch(Touch*, const Event& event) {
  // In non-continuous mode, a single ValueChanged is sent when the drag ends, and only if the
  // value moved during the drag.
  if (!continuous_ && changedWhileTracking_) sendActionsForControlEvents(ControlEventValueChanged, &event);
}

void Slider::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect track = trackRect();
  const gfx::Rect thumb = thumbRect();
  // The track is split at the thumb's centre: the minimum colour or image on the left, the maximum
  // on the right.
  const gfx::Rect left{track.x(), track.y(), thumb.midX() - track.x(), track.height()};
  const gfx::Rect right{thumb.midX(), track.y(), track.maxX() - thumb.midX(), track.height()};
  if (!minTrackImage_.isEmpty()) {
    canvas.drawImage(minTrackImage_, left);
  } else {
    canvas.setFillColor(minTrack_);
    canvas.fillRoundedRect(left, 1);
  }
  if (!maxTrackImage_.isEmpty()) {
    canvas.drawImage(maxTrackImage_, right);
  } else {
    canvas.setFillColor(maxTrack_);
    canvas.fillRoundedRect(right, 1);
  }
  const gfx::Image img = currentThumbImage();
  if (!img.isEmpty()) {
    canvas.drawImage(img, thumb);
  } else {
    canvas.setFillColor(gfx::Color::white());
    canvas.fillEllipse(thumb);
    canvas.setStrokeColor(gfx::Color::white(0.8));
    canvas.setLineWidth(0.5);
    // The outline is inset by half its width so the 0.5-point stroke stays inside the thumb
    // rectangle.
    canvas.strokeEllipse(thumb.insetBy(0.25, 0.25));
  }
}

// --- ProgressView ---

ProgressView::ProgressView() {
  setFrame({0, 0, 150, 2});
  setOpaque(false);
}
ProgressView::ProgressView(const gfx::Rect& frame) : ProgressView() { setFrame(frame); }

void ProgressView::setProgress(double progress, bool) {
  // NaN becomes 0, and every other value is clamped to [0, 1]. The animated flag is ignored.
  progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
  setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const gfx::Color& c) {
  progressTint_ = c;
  setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const gfx::Color& c) {
  trackTint_ = c;
  setNeedsDisplay();
}

gfx::Rect ProgressView::progressRect() const {
  const gfx::Rect b = bounds();
  // The filled part is a share of the full width. At 150 wide, a progress of 0.4 fills 60.
  return {b.x(), b.y(), b.width() * progress_, b.height()};
}

void ProgressView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  canvas.setFillColor(trackTint_);
  canvas.fillRect(bounds());
  canvas.setFillColor(progressTint_);
  canvas.fillRect(progressRect());
}

// --- ActivityIndicatorView ---

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
  // setStyle sizes the view for the style. The indicator starts hidden and ignores touches until
  // startAnimating is called.
  setStyle(style);
  setOpaque(false);
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle style) {
  style_ = style;
  color_ = style == ActivityIndicatorStyle::Gray ? gfx::Color::gray() : gfx::Color::white();
  // The view is resized to the style's size around its current centre, so its position is kept.
  const gfx::Size s = sizeThatFits({});
  const gfx::Point c = center();
  setBounds({0, 0, s.width, s.height});
  setCenter(c);
  setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const gfx::Color& c) {
  color_ = c;
  setNeedsDisplay();
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const {
  // The size is 37 × 37 for WhiteLarge and 20 × 20 otherwise. The size passed in is ignored.
  return style_ == ActivityIndicatorStyle::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::addSpin() {
  KeyframeAnimation spin("transform.rotation", {});
  // Twelve steps of a twelfth of a turn each, one per spoke, over a second; kept after its
  // end so that the last step holds until the next start.
  for (int i = 0; i <= 12; ++i) spin.values.emplace_back(double(i) * 2 * M_PI / 12);
  spin.duration = 1;
  spin.fillMode = FillMode::Forwards;
  spin.removedOnCompletion = false;
  layer().addAnimation(spin, "spin");
}

void ActivityIndicatorView::startAnimating() {
  if (animating_) return;
  animating_ = true;
  setHidden(false);
  // Off-window, no spin is added; didMoveToWindow adds it once the view gets a window.
  if (window()) addSpin();
}

void ActivityIndicatorView::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  layer().removeAnimation("spin");
  // Stopping hides the view only when hidesWhenStopped_ is set.
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  // While animating, the view stays visible. While stopped, this flag alone decides whether it is
  // hidden.
  setHidden(on && !animating_);
}

void ActivityIndicatorView::didMoveToWindow() {
  // The spin is added only when none exists, so a view that moves between windows never gets a
  // second one.
  if (animating_ && window() && !layer().animationForKey("spin")) addSpin();
}

void ActivityIndicatorView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect b = bounds();
  const double r = std::min(b.width(), b.height()) / 2;
  const gfx::Point c = b.center();
  canvas.setLineWidth(style_ == ActivityIndicatorStyle::WhiteLarge ? 3.5 : 2);
  canvas.setLineCap(gfx::LineCap::Round);
  for (int i = 0; i < 12; ++i) {
    const double a = i * 2 * M_PI / 12;
    // Spoke alpha rises from 25% of the colour's alpha at spoke 0 to 100% at spoke 11. Each spoke
    // runs from 0.5 to 0.9 of the radius.
    canvas.setStrokeColor(color_.withAlpha(color_.a * (0.25 + 0.75 * i / 11.0)));
    canvas.strokeLine({c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5},
                      {c.x + std::cos(a) * r * 0.9, c.y + std::sin(a) * r * 0.9});
  }
}

// --- PageControl ---

namespace {
constexpr double kDot = 7;
constexpr double kDotSpacing = 9;
}  // namespace

PageControl::PageControl() { setOpaque(false); }
PageControl::PageControl(const gfx::Rect& frame) : PageControl() { setFrame(frame); }

void PageControl::setNumberOfPages(int n) {
  // A negative count becomes 0. The current page is clamped into range, and is 0 when there are no
  // pages.
  pages_ = std::max(0, n);
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  updateHidden();
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
  hidesForSinglePage_ = on;
  updateHidden();
}

void PageControl::updateHidden() {
  // This only acts while the flag is set. Clearing the flag leaves the view's hidden state as it
  // was.
  if (hidesForSinglePage_) setHidden(pages_ <= 1);
}

void PageControl::setPageIndicatorTintColor(const gfx::Color& c) {
  dotColor_ = c;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const gfx::Color& c) {
  currentColor_ = c;
  setNeedsDisplay();
}

gfx::Rect PageControl::dotRect(int page) const {
  const gfx::Rect b = bounds();
  // The dots are centred as a row. Example: 3 pages give a total of 3 × 7 + 2 × 9 = 39; with midX
  // 100, x0 is 80.5 and page 1 starts at 96.5.
  const double total = pages_ * kDot + std::max(0, pages_ - 1) * kDotSpacing;
  const double x0 = b.midX() - total / 2;
  return {x0 + page * (kDot + kDotSpacing), b.midY() - kDot / 2, kDot, kDot};
}

gfx::Size PageControl::sizeThatFits(gfx::Size) const {
  // One spacing of margin is added on each side of the dots. The height is always 37.
  return {pages_ * kDot + std::max(0, pages_ - 1) * kDotSpacing + 2 * kDotSpacing, 37};
}

void PageControl::endTrackingWithTouch(Touch* touch, const Event& event) {
  if (!touch || pages_ <= 1) return;
  const gfx::Point p = touch->locationInView(this);
  if (!bounds().contains(p)) return;
  const double mid = dotRect(current_).midX();
  // A tap right of the current dot's centre goes one page forward, and a tap left of it goes one
  // page back. At either end nothing changes and no event is sent.
  const int next = std::clamp(current_ + (p.x > mid ? 1 : -1), 0, pages_ - 1);
  if (next == current_) return;
  current_ = next;
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventValueChanged, &event);
}

void PageControl::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  for (int i = 0; i < pages_; ++i) {
    canvas.setFillColor(i == current_ ? currentColor_ : dotColor_);
    canvas.fillEllipse(dotRect(i));
  }
}

}  // namespace ui
