#pragma once
// A view whose bounds origin (the content offset) moves over a larger content: dragging with
// one finger, deceleration after a flick on base::Clock, bounce at the edges, paging, animated
// offsets and scroll-to-top. The delegate (held weakly) hears, in this order for one gesture:
// WillBeginDragging, DidScroll for each move, DidEndDraggingWillDecelerate (isDragging still
// true during that call, false after it), then, when it decelerates, WillBeginDecelerating,
// DidScroll for each step and DidEndDecelerating. Programmatic offset changes call DidScroll
// too; an animated one ends with DidEndScrollingAnimation. Main thread only.
#include <memory>

#include "base/RunLoop.h"
#include "ui/View.h"

namespace ui {

class ScrollView;
class PanGestureRecognizer;
class GestureRecognizerDelegate;

// Optional calls, empty by default.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  // The content offset changed (drags, deceleration, animations and setContentOffset).
  virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
  virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
  // The finger lifted; `decelerate` tells whether the content keeps moving.
  virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView& /*scrollView*/, bool /*decelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
  // An animated setContentOffset / scrollRectToVisible / scroll-to-top reached its end.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
  virtual bool scrollViewShouldScrollToTop(ScrollView& /*scrollView*/) { return true; }
  virtual void scrollViewDidScrollToTop(ScrollView& /*scrollView*/) {}
};

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(const gfx::Rect& frame);
  ~ScrollView() override;

  // --- content ---
  gfx::Size contentSize() const { return contentSize_; }
  virtual void setContentSize(gfx::Size size);
  gfx::Point contentOffset() const { return bounds().origin; }
  // Not animated: stops a running deceleration or offset animation. Animated: moves in 0.3 s,
  // calling DidScroll on each step and DidEndScrollingAnimation at the end.
  void setContentOffset(gfx::Point offset, bool animated = false);
  // Not animated, and a drag or a deceleration in progress goes on from the new offset (the
  // finger keeps moving the content from there): for content that recentres itself while it
  // is being scrolled. An offset animation in progress stops.
  void setContentOffsetKeepingMotion(gfx::Point offset);
  gfx::EdgeInsets contentInset() const { return contentInset_; }
  // A negative inset closes that side. Content resting outside the new range moves into it
  // (animated inside View::animate; DidScroll follows); a drag or deceleration in progress
  // settles against the new range instead.
  void setContentInset(const gfx::EdgeInsets& insets);
  gfx::EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(const gfx::EdgeInsets& insets) { indicatorInsets_ = insets; }
  // Scrolls the least distance that shows `rect` (content coordinates).
  void scrollRectToVisible(const gfx::Rect& rect, bool animated);
  // The smallest and largest offsets the content rests at.
  gfx::Point minimumContentOffset() const;
  gfx::Point maximumContentOffset() const;

  // --- behaviour ---
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool on) { pagingEnabled_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }
  // Per millisecond velocity factor while decelerating (normal 0.998, fast 0.99).
  double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  static constexpr double kDecelerationNormal = 0.998;
  static constexpr double kDecelerationFast = 0.99;

  // --- state ---
  // True from the start of a drag until DidEndDraggingWillDecelerate has returned.
  bool isDragging() const { return dragging_; }
  // True while a finger is on the scroll view's pan.
  bool isTracking() const { return tracking_; }
  bool isDecelerating() const { return decelerating_; }
  // True while an animated offset change runs.
  bool isScrollAnimating() const { return animating_; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  // The recognizer that drags the content.
  PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

  // --- scroll to top ---
  // What a tap on the status bar does: when scrollsToTop is on and the delegate agrees, the
  // content scrolls (animated) to its top and DidScrollToTop follows. False when refused.
  bool scrollToTop();
  // The status bar's tap: scrolls the one visible scroll view under `root` (the key window
  // when null) that has scrollsToTop on; nothing when there is none or more than one.
  static bool handleStatusBarTap(View* root = nullptr);

  void didMoveToSuperview() override;
  void didMoveToWindow() override;

 protected:
  // Called after every change of the content offset, before the delegate hears of it.
  virtual void contentOffsetDidChange() {}
  void init();
  // Asked when the pan would begin (after 10 points of movement); false lets it fail so
  // that other recognizers (a row swipe) may take the touch.
  virtual bool panShouldBegin(PanGestureRecognizer& /*pan*/) { return true; }
  // Attaches the pan recognizer (views have no shared_ptr inside their constructor).
  void installRecognizers();

 private:
  void handlePan(PanGestureRecognizer& pan);
  void applyOffset(gfx::Point offset);
  // At rest (no finger, no motion): an offset outside the content's range moves into it.
  void clampOffsetAtRest();
  void stopMotion();
  void startDeceleration(gfx::Point velocity);
  void startOffsetAnimation(gfx::Point target, double duration, bool paging);
  void tick();
  void ensureTimer();
  void finishDeceleration();
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;
  gfx::Point pageTarget(gfx::Point velocity) const;

  std::weak_ptr<ScrollViewDelegate> delegate_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<GestureRecognizerDelegate> panDelegate_;
  std::shared_ptr<base::Timer> timer_;
  gfx::Size contentSize_;
  gfx::EdgeInsets contentInset_;
  gfx::EdgeInsets indicatorInsets_;
  gfx::Point dragStartOffset_;
  gfx::Point velocity_;
  double lastTick_ = 0;
  // Offset animation (setContentOffset animated, paging snap).
  gfx::Point animFrom_, animTo_;
  double animStart_ = 0, animDuration_ = 0;
  bool animPaging_ = false;
  bool scrollToTopPending_ = false;
  double decelerationRate_ = kDecelerationNormal;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  bool scrollsToTop_ = true;
  bool dragging_ = false;
  bool tracking_ = false;
  bool decelerating_ = false;
  bool animating_ = false;
};

}  // namespace ui
