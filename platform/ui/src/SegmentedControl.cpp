// The segmented control: equal segments over a background, one selected, changes reported.
#include "ui/SegmentedControl.h"

#include <algorithm>

#include "gfx/Canvas.h"

namespace ui {

SegmentedControl::SegmentedControl() { setOpaque(false); }

SegmentedControl::SegmentedControl(const gfx::Rect& frame) : SegmentedControl() { setFrame(frame); }

SegmentedControl::~SegmentedControl() {
  // The actions capture this, so they are removed here. actionIds_[i] always belongs to
  // segments_[i].
  for (size_t i = 0; i < segments_.size(); ++i) segments_[i]->removeAction(actionIds_[i]);
}

void SegmentedControl::setSegments(std::vector<std::shared_ptr<Button>> segments) {
  for (size_t i = 0; i < segments_.size(); ++i) {
    const auto& segment = segments_[i];
    segment->removeAction(actionIds_[i]);
    segment->setSelected(false);
    // A segment is detached only if it is still this control's subview, because it may since have
    // been added to another view.
    if (segment->superview().get() == this) segment->removeFromSuperview();
  }
  segments_.clear();
  actionIds_.clear();
  selected_ = kNoSegment;
  // Null buttons are skipped, so segments_ never holds null.
  for (auto& segment : segments)
    if (segment) addSegment(segment);
}

void SegmentedControl::addSegment(const std::shared_ptr<Button>& segment) {
  if (!segment) return;
  segments_.push_back(segment);
  segment->setSelected(false);
  // A button may outlive the control: the control takes its action away when it goes.
  const Button* key = segment.get();
  // The touch handler finds the index only when it runs, by pointer lookup. It therefore stays
  // correct whatever the segment's position in segments_.
  actionIds_.push_back(
      segment->addAction(ControlEventTouchUpInside, [this, key](Control&, const Event*) { segmentTouched(key); }));
  addSubview(segment);
  setNeedsLayout();
}

std::shared_ptr<Button> SegmentedControl::segmentAtIndex(int index) const {
  if (index < 0 || index >= numberOfSegments()) return nullptr;
  return segments_[static_cast<size_t>(index)];
}

void SegmentedControl::setSelectedIndex(int index) {
  // Any out-of-range index, including a negative one, clears the selection, and every segment is
  // then deselected.
  if (index < 0 || index >= numberOfSegments()) index = kNoSegment;
  selected_ = index;
  for (int i = 0; i < numberOfSegments(); ++i) segments_[static_cast<size_t>(i)]->setSelected(i == selected_);
}

void SegmentedControl::segmentTouched(const Button* button) {
  const auto it =
      std::find_if(segments_.begin(), segments_.end(), [button](const auto& s) { return s.get() == button; });
  if (it == segments_.end()) return;
  const int index = static_cast<int>(it - segments_.begin());
  // Touching the segment that is already selected does nothing. Programmatic selection through
  // setSelectedIndex never notifies the delegate.
  if (index == selected_) return;
  setSelectedIndex(index);
  if (auto delegate = delegate_.lock()) delegate->segmentedControlTouchedAtIndex(*this, index);
}

void SegmentedControl::setBackgroundImage(const gfx::Image& image) {
  background_ = image;
  setNeedsDisplay();
}

void SegmentedControl::setContentInsets(const gfx::EdgeInsets& insets) {
  insets_ = insets;
  setNeedsLayout();
}

void SegmentedControl::setSeparatorImage(const gfx::Image& image) {
  separator_ = image;
  setNeedsLayout();
  setNeedsDisplay();
}

double SegmentedControl::separatorWidth() const { return separator_.isEmpty() ? 0 : separator_.size().width; }

gfx::Rect SegmentedControl::segmentFrame(int index) const {
  const int n = numberOfSegments();
  if (index < 0 || index >= n) return {};
  const gfx::Rect content = bounds().inset(insets_);
  const double gap = separatorWidth();
  // Each segment gets an equal share of the inset width after the separator gaps are taken out.
  // Example: a width of 300, 3 segments and a 2-point separator give w = 296 / 3 ≈ 98.67, so
  // segment 1 starts at ≈ 100.67.
  const double w = std::max(0.0, (content.width() - gap * (n - 1)) / n);
  return {content.minX() + index * (w + gap), content.minY(), w, std::max(0.0, content.height())};
}

void SegmentedControl::layoutSubviews() {
  for (int i = 0; i < numberOfSegments(); ++i) segments_[static_cast<size_t>(i)]->setFrame(segmentFrame(i));
}

void SegmentedControl::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  if (!background_.isEmpty()) canvas.drawImage(background_, bounds());
  if (separator_.isEmpty()) return;
  const double gap = separatorWidth();
  // A separator is drawn in the gap to the right of every segment except the last, at full segment
  // height.
  for (int i = 0; i + 1 < numberOfSegments(); ++i) {
    const gfx::Rect f = segmentFrame(i);
    canvas.drawImage(separator_, gfx::Rect(f.maxX(), f.minY(), gap, f.height()));
  }
}

}  // namespace ui
