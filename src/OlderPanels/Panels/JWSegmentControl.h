#pragma once
// The image segmented control of the older font and skin panels: two segments (left, right:
// tags 1 and 3) or three (left, centre, right: tags 1, 2, 3) drawn from night-aware artwork.
// A tap on a segment other than the selected one selects it and reports its tag; a tap on the
// selected one reports nothing. Main thread only.
#include <cstdint>
#include <memory>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

class JWSegmentControl;

class JWSegmentControlDelegate {
 public:
  virtual ~JWSegmentControlDelegate() = default;
  // `index` is the tag of the chosen segment: 1 left, 2 centre, 3 right.
  virtual void segmentControlClickedAtIndex(JWSegmentControl& control, int64_t index) = 0;
};

class JWSegmentControl : public ui::View {
 public:
  static constexpr int64_t kTwoSegments = 1;
  static constexpr int64_t kThreeSegments = 2;

  explicit JWSegmentControl(const gfx::Rect& frame);
  static std::shared_ptr<JWSegmentControl> create(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<JWSegmentControlDelegate> delegate) { delegate_ = std::move(delegate); }
  int64_t segmentButtonMode() const { return segmentButtonMode_; }
  void setSegmentButtonMode(int64_t mode);
  uint64_t selectIndex() const { return selectIndex_; }
  // Stores the selected tag and shows it; a tag other than 1, 2, 3 selects nothing.
  void setSelectIndex(uint64_t index);
  // Centres a view of `size` in the segment of `type` (1 left, 2 centre, 3 right) and adds it
  // there; another type only gives the view its frame.
  void setSegmentView(const std::shared_ptr<ui::View>& view, int64_t type, gfx::Size size);
  gfx::Size getSegmentButtonSize(int64_t mode) const;
  void requestLayout() { setNeedsLayout(); }
  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& leftButton() const { return leftButton_; }
  const std::shared_ptr<ui::Button>& centerButton() const { return centerButton_; }
  const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }
  const std::shared_ptr<ui::ImageView>& divider2() const { return divider2_; }
  // The segment of a tag, or null.
  std::shared_ptr<ui::Button> buttonWithTag(int64_t tag) const;

 private:
  void build();
  void segementButtonClicked(ui::Button& button);
  void assignImages();
  std::shared_ptr<ui::Button> leftButton_, centerButton_, rightButton_;
  std::shared_ptr<ui::ImageView> divider1_, divider2_;
  uint64_t selectIndex_ = 1;
  int64_t segmentButtonMode_ = kThreeSegments;
  std::weak_ptr<JWSegmentControlDelegate> delegate_;
};
