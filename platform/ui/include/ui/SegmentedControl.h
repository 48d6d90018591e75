#pragma once
// A row of segments, each a button the caller dresses (background images, titles and title
// colours by state), placed side by side in equal widths over a stretched background image.
// One segment at a time is selected (its button in the selected state). A touch that lifts
// inside another segment selects it and tells the delegate; a touch on the selected segment
// tells nothing, and neither does a programmatic selection. Main thread only.
#include <memory>
#include <vector>

#include "gfx/Image.h"
#include "ui/Button.h"
#include "ui/View.h"

namespace ui {

class SegmentedControl;

class SegmentedControlDelegate {
 public:
  virtual ~SegmentedControlDelegate() = default;
  // The user chose the segment at `index`; it is already selected.
  virtual void segmentedControlTouchedAtIndex(SegmentedControl& control, int index) = 0;
};

class SegmentedControl : public View {
 public:
  static constexpr int kNoSegment = -1;

  SegmentedControl();
  explicit SegmentedControl(const gfx::Rect& frame);
  ~SegmentedControl() override;

  // Replaces the segments (left to right); the selection is cleared.
  void setSegments(std::vector<std::shared_ptr<Button>> segments);
  void addSegment(const std::shared_ptr<Button>& segment);
  int numberOfSegments() const { return static_cast<int>(segments_.size()); }
  // The segment's button, or null outside the segments.
  std::shared_ptr<Button> segmentAtIndex(int index) const;

  int selectedIndex() const { return selected_; }
  // Selects a segment without telling the delegate; an index outside the segments selects none.
  void setSelectedIndex(int index);

  const gfx::Image& backgroundImage() const { return background_; }
  // Drawn over the whole control (a resizable image keeps its caps).
  void setBackgroundImage(const gfx::Image& image);
  const gfx::EdgeInsets& contentInsets() const { return insets_; }
  // The segments share the bounds less these insets.
  void setContentInsets(const gfx::EdgeInsets& insets);
  const gfx::Image& separatorImage() const { return separator_; }
  // Drawn between two segments, as wide as the image; an empty image leaves no gap.
  void setSeparatorImage(const gfx::Image& image);

  void setDelegate(std::weak_ptr<SegmentedControlDelegate> delegate) { delegate_ = std::move(delegate); }

  // Where the segment at `index` stands, in the control's coordinates.
  gfx::Rect segmentFrame(int index) const;

  void layoutSubviews() override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

 private:
  void segmentTouched(const Button* button);
  double separatorWidth() const;

  std::vector<std::shared_ptr<Button>> segments_;
  std::vector<int> actionIds_;
  int selected_ = kNoSegment;
  gfx::Image background_;
  gfx::Image separator_;
  gfx::EdgeInsets insets_;
  std::weak_ptr<SegmentedControlDelegate> delegate_;
};

}  // namespace ui
