#pragma once
// The contents and bookmark side panel of the reading screen: as wide as the screen, parked
// to the left of the page and slid over it. It holds the two-tab header, one table (tag
// 1000) listing either the chapters or the bookmarks, a vertical slider for fast scrolling
// through the chapters, a create-contents button, an empty-bookmark hint and a close arrow
// at its right edge.
//
// The panel is passive: its delegate (the reading screen) also serves as the table's data
// source and delegate and as the header's delegate when it implements those interfaces,
// and answers the create-contents button. The panel keeps its mode, the slider state, the
// empty hint and the 0.3 s slide between modes. Its mode also gates the reader's touches:
// 1 hidden (menu closed, x = -(w + 37)), 2 shrunk (menu open, x = -w), 3 full (x = 0).
// Main thread only.
#include <cstdint>
#include <memory>

#include "Reader/TitleTapView.h"
#include "Reader/ValueView.h"
#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TableView.h"
#include "ui/View.h"

class JWBookMarkView;

// What the side panel tells the reading screen. Every call has an empty default, so an
// owner answers only what it needs.
class JWBookMarkViewDelegate {
 public:
  virtual ~JWBookMarkViewDelegate() = default;
  // Inside the opening animation (view changes made here slide along with the panel).
  virtual void bookMarkViewWillToFull() {}
  // The panel is open (mode 3).
  virtual void bookMarkViewToFull() {}
  // Inside the closing animation.
  virtual void bookMarkViewWillToShrink() {}
  // The panel is closed to mode 2.
  virtual void bookMarkViewToShrink() {}
  // The reading progress in percent (the panel itself never asks).
  virtual double curReadPercent() { return 0; }
  // The create-contents button was tapped.
  virtual void createTxtTitles() {}
};

enum JWBookMarkViewMode : int64_t { JWBookMarkViewHidden = 1, JWBookMarkViewShrunk = 2, JWBookMarkViewFull = 3 };

class JWBookMarkView : public ui::View {
 public:
  static constexpr int kTableTag = 1000;
  static constexpr int kCloseArrowTag = 1;
  static constexpr int kOpenArrowTag = 2;
  static constexpr double kArrowWidth = 37;
  static constexpr double kAnimationSeconds = 0.3;
  // Slider moves closer than this to the value a drag started at do not scroll the table.
  static constexpr float kSliderDeadZone = 0.05f;

  explicit JWBookMarkView(const gfx::Rect& frame);
  ~JWBookMarkView() override;
  static std::shared_ptr<JWBookMarkView> create(const gfx::Rect& frame);

  // Stores the delegate (held weakly) and makes it the table's data source and delegate and
  // the header's delegate, as far as it implements those interfaces.
  void setDelegate(std::weak_ptr<JWBookMarkViewDelegate> delegate);
  std::shared_ptr<JWBookMarkViewDelegate> delegate() const { return delegate_.lock(); }

  // Storing the mode moves nothing.
  int64_t bookMarkViewMode() const { return mode_; }
  void setBookMarkViewMode(int64_t mode) { mode_ = mode; }
  bool bShouldScroll() const { return bShouldScroll_; }
  void setBShouldScroll(bool on) { bShouldScroll_ = on; }
  bool isSliderTap() const { return isSliderTap_; }
  double lastSliderValue() const { return lastSliderValue_; }

  // Reloads the table, then shows or hides the empty-bookmark hint.
  void reloadData();
  // The picture and hint show only when the table has one section (the bookmarks) without rows.
  void showNoBookmark();
  void showNoTitleButton(bool show);
  bool noTitleButtonShown() const { return !createTitleButton_->isHidden(); }
  void showSlider(bool show);
  // Reloads, scrolls chapter row `index` (section 1) to the middle with animation and
  // highlights its row when it is on screen.
  void scrollToIndex(int64_t index);
  // Scrolls chapter row `index` to the middle without animation.
  void simpleScrollToIndex(int64_t index);
  // While bShouldScroll: moves the slider (animated) and keeps the value.
  void setSliderValue(double value);
  // One 0.3 s slide: open to mode 3 or close to mode 2. The mode changes when it ends.
  void doAnimationToFull(bool full);

  // Actions and handlers.
  void arrowButtonClicked(ui::Control& button);
  void sliderBegin();
  void sliderChanged(ui::Slider& slider);
  void sliderEnd();
  void swipe(ui::GestureRecognizer& recognizer);
  // Toggles between modes 2 and 3 for a touch on the right 30 points (no recognizer of the
  // panel sends it; an owner may attach one).
  void tap(ui::GestureRecognizer& recognizer);
  void sliderTouchDown();
  void sliderTouchUp();
  void readPercentChanged() {}
  void requestLayoutForValueView(double /*percent*/) {}

  // Reload counter (every reloadData of the panel).
  int64_t reloadCount() const { return reloads_; }

  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<TitleTapView>& tapView() const { return tapView_; }
  const std::shared_ptr<ui::TableView>& titleTable() const { return titleTable_; }
  const std::shared_ptr<ValueView>& valueView() const { return valueView_; }
  const std::shared_ptr<ui::ImageView>& noBookMarkView() const { return noBookMarkView_; }
  const std::shared_ptr<ui::Label>& noBookMarkLabel() const { return noBookMarkLabel_; }
  const std::shared_ptr<ui::Button>& createTitleButton() const { return createTitleButton_; }
  const std::shared_ptr<ui::Button>& leftArrowButton() const { return leftArrowButton_; }
  const std::shared_ptr<ui::Button>& rightArrowButton() const { return rightArrowButton_; }
  const std::shared_ptr<ui::Slider>& titleSlider() const { return titleSlider_; }

  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  // Adds the parts made at construction (a view can take subviews only once it is shared).
  void ensureSubviews();
  void moveTo(double x);

  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<TitleTapView> tapView_;
  std::shared_ptr<ui::TableView> titleTable_;
  std::shared_ptr<ValueView> valueView_;
  std::shared_ptr<ui::ImageView> noBookMarkView_;
  std::shared_ptr<ui::Label> noBookMarkLabel_;
  std::shared_ptr<ui::Button> createTitleButton_;
  std::shared_ptr<ui::Button> leftArrowButton_;
  std::shared_ptr<ui::Button> rightArrowButton_;
  std::shared_ptr<ui::Slider> titleSlider_;
  std::shared_ptr<ui::SwipeGestureRecognizer> swipe_;
  std::weak_ptr<JWBookMarkViewDelegate> delegate_;
  base::Observation percentObservation_;
  int64_t mode_ = JWBookMarkViewHidden;
  bool isSliderTap_ = false;
  bool bShouldScroll_ = true;
  double lastSliderValue_ = 0;
  int64_t reloads_ = 0;
  bool assembled_ = false;
};
