/*
 * Scrolls content by moving the bounds origin (the content offset). A single-touch pan drives the
 * offset, and on release the view either stops, decelerates with momentum and spring bounce, or
 * snaps to a page. Timed motion runs on a repeating frame timer that calls tick, which advances
 * the active motion and ends it through finishDeceleration. The flags dragging_, tracking_,
 * decelerating_, animating_ and animPaging_ record the current motion, and stopMotion clears them
 * along with the timer. Every offset change goes through applyOffset, which notifies the delegate.
 * handleStatusBarTap looks for the single scroll-to-top view in a tree.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "base/Clock.h"
#include "Internal.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Seconds for animated offset changes and scroll-to-top; kPagingSnap is the page snap duration.
constexpr double kAnimationDuration = 0.3;
constexpr double kPagingSnap = 0.3;
// A release faster than this (points per second) decelerates; slower ones stop in place.
constexpr double kMinimumFlickVelocity = 100;
// Deceleration stops once slower than this.
constexpr double kStopVelocity = 5;
// Spring of the bounce back (per second squared), critically damped.
constexpr double kSpring = 150;
// A paging release faster than this moves to the next page whatever the position.
constexpr double kPagingFlickVelocity = 300;

// If hi were below lo, lo wins because max is applied last.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// Beyond an edge the content follows the finger at half speed.
double rubberBand(double wanted, double lo, double hi, bool bounce) {
  // Example: lo 0 and wanted -40 gives -20 with bounce, or 0 without.
  if (wanted < lo) return bounce ? lo - (lo - wanted) / 2 : lo;
  if (wanted > hi) return bounce ? hi + (wanted - hi) / 2 : hi;
  return wanted;
}

// Lets a scroll view subclass veto its pan.
class PanVeto : public GestureRecognizerDelegate {
 public:
  explicit PanVeto(std::function<bool(PanGestureRecognizer&)> ask) : ask_(std::move(ask)) {}
  bool gestureRecognizerShouldBegin(GestureRecognizer& r) override {
    return ask_(static_cast<PanGestureRecognizer&>(r));
  }

 private:
  std::function<bool(PanGestureRecognizer&)> ask_;
};

}  // namespace

ScrollView::ScrollView() { init(); }
ScrollView::ScrollView(const gfx::Rect& frame) : View(frame) { init(); }

ScrollView::~ScrollView() {
  if (timer_) timer_->invalidate();
}

// Clips so content outside the bounds is hidden. The recognizer is made here but attached later,
// because its callbacks need weak pointers to this view.
void ScrollView::init() {
  setClipsToBounds(true);
  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->setMaximumNumberOfTouches(1);
}

// Idempotent once the pan is attached. It needs shared ownership for the weak captures, so it is
// retried on each superview and window move. The veto refuses a pan when neither axis can scroll.
void ScrollView::installRecognizers() {
  if (pan_->view()) return;
  if (!weak_from_this().lock()) return;
  std::weak_ptr<View> weak = shared();
  pan_->addAction([weak](GestureRecognizer& r) {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
      self->handlePan(static_cast<PanGestureRecognizer&>(r));
  });
  panDelegate_ = std::make_shared<PanVeto>([weak](PanGestureRecognizer& pan) {
    auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    if (!self || (!self->canScrollHorizontally() && !self->canScrollVertically())) return false;
    return self->panShouldBegin(pan);
  });
  pan_->setDelegate(panDelegate_);
  addGestureRecognizer(pan_);
  // Applies a scrollEnabled_ value that may have been set before installation.
  pan_->setEnabled(scrollEnabled_);
}

void ScrollView::didMoveToSuperview() { installRecognizers(); }

void ScrollView::didMoveToWindow() {
  installRecognizers();
  // Leaving the window halts any timer-driven motion.
  if (!window()) stopMotion();
}

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  pan_->setEnabled(on);
}

void ScrollView::setContentSize(gfx::Size size) {
  contentSize_ = size;
  setNeedsLayout();
  // Content that shrank under an offset at rest takes the offset back within its range.
  clampOffsetAtRest();
}

void ScrollView::setContentInset(const gfx::EdgeInsets& insets) {
  contentInset_ = insets;
  setNeedsLayout();
  // Content at rest outside the new range moves into it (inside View::animate the move
  // animates): a pull area that closes its inset takes the content back with it.
  clampOffsetAtRest();
}

void ScrollView::clampOffsetAtRest() {
  // Skipped during any motion so a drag or animation is not yanked; the delegate is told only when
  // the clamp actually moved the offset.
  if (dragging_ || tracking_ || decelerating_ || animating_) return;
  const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  gfx::Rect b = bounds();
  const gfx::Point o = b.origin;
  const gfx::Point clamped{clampTo(o.x, lo.x, hi.x), clampTo(o.y, lo.y, hi.y)};
  if (clamped == o) return;
  b.origin = clamped;
  setBounds(b);
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

gfx::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Example: top inset 20, content height 1000, bounds height 600, bottom inset 0 gives min y -20
// and max y 400; content shorter than the bounds pins max to min.
gfx::Point ScrollView::maximumContentOffset() const {
  const gfx::Size b = bounds().size;
  const gfx::Point lo = minimumContentOffset();
  return {std::max(lo.x, contentSize_.width + contentInset_.right - b.width),
          std::max(lo.y, contentSize_.height + contentInset_.bottom - b.height)};
}

bool ScrollView::canScrollHorizontally() const {
  // alwaysBounceHorizontal_ allows a pan even when the content fits.
  return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
  return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

void ScrollView::applyOffset(gfx::Point offset) {
  gfx::Rect b = bounds();
  if (b.origin == offset) return;
  b.origin = offset;
  // Set without animation so drag and tick frames are not animated inside an animate block; equal
  // offsets return early so no delegate call is made.
  View::performWithoutAnimation([&] { setBounds(b); });
  setNeedsLayout();
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated) {
  detail::checkMainThread("ScrollView::setContentOffset");
  if (!animated) {
    stopMotion();
    applyOffset(offset);
    return;
  }
  startOffsetAnimation(offset, kAnimationDuration, false);
}

void ScrollView::setContentOffsetKeepingMotion(gfx::Point offset) {
  detail::checkMainThread("ScrollView::setContentOffsetKeepingMotion");
  // Deceleration keeps running, but timed animations and paging snaps stop, since they would head
  // for a stale target.
  if (animating_ || (decelerating_ && animPaging_)) stopMotion();
  if (dragging_) {
    const gfx::Point o = contentOffset();
    // Shifts the drag start by the same delta so the next pan update doesn't jump back: offset
    // 100→150 with a start of 80 gives 130.
    dragStartOffset_ = {dragStartOffset_.x + offset.x - o.x, dragStartOffset_.y + offset.y - o.y};
  }
  applyOffset(offset);
}

void ScrollView::scrollRectToVisible(const gfx::Rect& rect, bool animated) {
  const gfx::Rect b = bounds();
  gfx::Point o = b.origin;
  // Each axis aligns the far edge first, then the near edge, so the near edge wins when the rect
  // is larger. Example: bounds y 0..600 and rect y 700..800 give o.y 200.
  if (rect.maxX() > b.maxX()) o.x = rect.maxX() - b.width();
  if (rect.minX() < o.x) o.x = rect.minX();
  if (rect.maxY() > b.maxY()) o.y = rect.maxY() - b.height();
  if (rect.minY() < o.y) o.y = rect.minY();
  const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  o = {clampTo(o.x, lo.x, hi.x), clampTo(o.y, lo.y, hi.y)};
  setContentOffset(o, animated);
}

void ScrollView::stopMotion() {
  decelerating_ = false;
  animating_ = false;
  scrollToTopPending_ = false;
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
}

void ScrollView::ensureTimer() {
  // lastTick_ resets only when a new timer starts, so the first dt is measured from the start.
  // Without shared ownership the weak pointer is empty and ticks do nothing.
  if (timer_ && timer_->isValid()) return;
  lastTick_ = base::Clock::now();
  std::weak_ptr<View> weak = weak_from_this().lock() ? shared() : nullptr;
  timer_ = base::Timer::scheduled(detail::kFrameTick, true, [weak](base::Timer&) {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->tick();
  });
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began: {
      const bool wasMoving = decelerating_ || animating_;
      stopMotion();
      (void)wasMoving;
      tracking_ = true;
      dragging_ = true;
      // The content follows the finger from where the pan began: the pan's 10 points of
      // hysteresis are not a jump.
      const gfx::Point t = pan.translationInView(this);
      // The translation keeps its direction but loses kHysteresis of length.
      const double len = std::hypot(t.x, t.y);
      if (len > PanGestureRecognizer::kHysteresis)
        pan.setTranslation(t * ((len - PanGestureRecognizer::kHysteresis) / len), this);
      else
        pan.setTranslation({0, 0}, this);
      dragStartOffset_ = contentOffset();
      if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
      // Began falls through so the first offset is applied at once.
      [[fallthrough]];
    }
    case GestureState::Changed: {
      const gfx::Point t = pan.translationInView(this);
      const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
      gfx::Point o = contentOffset();
      // The content moves against the finger, as start minus translation; an axis that cannot
      // scroll keeps its offset.
      if (canScrollHorizontally()) o.x = rubberBand(dragStartOffset_.x - t.x, lo.x, hi.x, bounces_);
      if (canScrollVertically()) o.y = rubberBand(dragStartOffset_.y - t.y, lo.y, hi.y, bounces_);
      applyOffset(o);
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      tracking_ = false;
      const gfx::Point fv = pan.velocityInView(this);
      // Finger velocity is negated into offset space. A cancelled pan has zero velocity but can
      // still decelerate when outside the range, so it springs back.
      gfx::Point v{canScrollHorizontally() ? -fv.x : 0, canScrollVertically() ? -fv.y : 0};
      if (pan.state() == GestureState::Cancelled) v = {0, 0};
      const gfx::Point o = contentOffset();
      const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
      const bool outside = o.x < lo.x || o.x > hi.x || o.y < lo.y || o.y > hi.y;
      bool decelerate;
      // Paging decelerates whenever the target page differs from the current offset; otherwise the
      // view decelerates when outside the range or after a flick over kMinimumFlickVelocity.
      if (pagingEnabled_) {
        decelerate = pageTarget(v) != o;
      } else {
        decelerate = outside || std::hypot(v.x, v.y) > kMinimumFlickVelocity;
      }
      if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
      // dragging_ is still set while the delegate hears that dragging ended.
      dragging_ = false;
      if (!decelerate) break;
      if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
      // The delegate may have changed insets or the offset: aim from what holds now.
      if (pagingEnabled_) {
        startOffsetAnimation(pageTarget(v), kPagingSnap, true);
      } else {
        startDeceleration(v);
      }
      break;
    }
    default:
      break;
  }
}

gfx::Point ScrollView::pageTarget(gfx::Point v) const {
  const gfx::Size page = bounds().size;
  const gfx::Point o = contentOffset();
  const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  // Example: width 300 and o.x 420 give f 1.4; a slow release rounds to page 1 (300), a velocity
  // above 300 gives floor+1 = 2 (600), and below -300 gives ceil-1 = 1. A zero page size only
  // clamps.
  auto axis = [](double pos, double vel, double size, double lo, double hi) {
    if (size <= 0) return clampTo(pos, lo, hi);
    const double f = pos / size;
    double p;
    if (vel > kPagingFlickVelocity)
      p = std::floor(f) + 1;
    else if (vel < -kPagingFlickVelocity)
      p = std::ceil(f) - 1;
    else
      p = std::round(f);
    return clampTo(p * size, lo, hi);
  };
  return {canScrollHorizontally() ? axis(o.x, v.x, page.width, lo.x, hi.x) : o.x,
          canScrollVertically() ? axis(o.y, v.y, page.height, lo.y, hi.y) : o.y};
}

void ScrollView::startDeceleration(gfx::Point velocity) {
  velocity_ = velocity;
  decelerating_ = true;
  animating_ = false;
  ensureTimer();
}

void ScrollView::startOffsetAnimation(gfx::Point target, double duration, bool paging) {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  // A paging snap counts as deceleration, marked by animPaging_; other animations set animating_.
  // Replacing the timer resets lastTick_.
  decelerating_ = paging;
  animating_ = !paging;
  animPaging_ = paging;
  animFrom_ = contentOffset();
  animTo_ = target;
  animStart_ = base::Clock::now();
  animDuration_ = duration;
  ensureTimer();
}

void ScrollView::finishDeceleration() {
  // Read before stopMotion clears the flags; a paging snap reports DidEndDecelerating.
  const bool wasAnimation = animating_ && !animPaging_;
  const bool toTop = scrollToTopPending_;
  stopMotion();
  auto d = delegate();
  if (!d) return;
  if (wasAnimation) {
    d->scrollViewDidEndScrollingAnimation(*this);
    if (toTop) d->scrollViewDidScrollToTop(*this);
  } else {
    d->scrollViewDidEndDecelerating(*this);
  }
}

void ScrollView::tick() {
  const double now = base::Clock::now();
  if (animating_ || (decelerating_ && animPaging_)) {
    // A zero duration jumps straight to the end.
    const double t = animDuration_ > 0 ? std::min(1.0, (now - animStart_) / animDuration_) : 1;
    const double e = evaluateCurve(animPaging_ ? AnimationCurve::EaseOut : AnimationCurve::EaseInOut, t);
    applyOffset({animFrom_.x + (animTo_.x - animFrom_.x) * e, animFrom_.y + (animTo_.y - animFrom_.y) * e});
    if (t >= 1) {
      animPaging_ = animPaging_ && decelerating_;
      finishDeceleration();
      // Cleared after finishDeceleration has read it.
      animPaging_ = false;
    }
    return;
  }
  if (!decelerating_) return;
  double dt = now - lastTick_;
  lastTick_ = now;
  if (dt <= 0) return;
  const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
  gfx::Point o = contentOffset();
  bool settled = true;
  // Within the range, velocity decays by decelerationRate_ per millisecond: a rate of 0.998 over
  // 16 ms keeps about 97%. Beyond an edge a critically damped spring pulls back with damping
  // 2·√150 ≈ 24.5; without bounce the position pins to the edge.
  auto step = [&](double& pos, double& vel, double min, double max) {
    // Several small steps keep the spring stable whatever the tick length.
    double remaining = dt;
    while (remaining > 1e-9) {
      const double h = std::min(remaining, detail::kFrameTick);
      remaining -= h;
      const double over = pos < min ? pos - min : (pos > max ? pos - max : 0);
      if (over != 0) {
        if (!bounces_) {
          pos = over < 0 ? min : max;
          vel = 0;
          continue;
        }
        const double damping = 2 * std::sqrt(kSpring);
        vel += (-kSpring * over - damping * vel) * h;
        pos += vel * h;
      } else {
        vel *= std::pow(decelerationRate_, h * 1000);
        pos += vel * h;
        const double nowOver = pos < min ? pos - min : (pos > max ? pos - max : 0);
        if (nowOver != 0) {
          if (!bounces_) {
            pos = nowOver < 0 ? min : max;
            vel = 0;
          } else {
            vel *= 0.3;  // the edge takes most of the speed
          }
        }
      }
    }
    const double over = pos < min ? pos - min : (pos > max ? pos - max : 0);
    // An axis settles below kStopVelocity and within half a point of the range, snapping to the
    // edge. Both axes must settle before the final offset is followed by finishDeceleration.
    if (std::fabs(vel) < kStopVelocity && std::fabs(over) < 0.5) {
      vel = 0;
      if (over != 0) pos = over < 0 ? min : max;
    } else {
      settled = false;
    }
  };
  step(o.x, velocity_.x, lo.x, hi.x);
  step(o.y, velocity_.y, lo.y, hi.y);
  applyOffset(o);
  if (settled) finishDeceleration();
}

bool ScrollView::scrollToTop() {
  if (!scrollsToTop_) return false;
  if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
  // Only y moves, to minus the top inset. When already there, the delegate hears DidScrollToTop at
  // once without an animation.
  const gfx::Point target{contentOffset().x, -contentInset_.top};
  if (target == contentOffset()) {
    if (auto d = delegate()) d->scrollViewDidScrollToTop(*this);
    return true;
  }
  startOffsetAnimation(target, kAnimationDuration, false);
  // Makes finishDeceleration report DidScrollToTop when the animation ends; any stopMotion before
  // then drops it.
  scrollToTopPending_ = true;
  return true;
}

bool ScrollView::handleStatusBarTap(View* root) {
  std::shared_ptr<View> keep;
  if (!root) {
    // Defaults to the key window, which keep holds alive during the walk.
    keep = Window::keyWindow();
    root = keep.get();
  }
  if (!root) return false;
  std::vector<ScrollView*> found;
  std::function<void(View&)> walk = [&](View& v) {
    if (v.isHidden() || v.alpha() < 0.01) return;
    if (auto* s = dynamic_cast<ScrollView*>(&v); s && s->scrollsToTop()) found.push_back(s);
    for (auto& sub : v.subviews()) walk(*sub);
  };
  walk(*root);
  // Subtrees that are hidden or have alpha below 0.01 are skipped, and nested scroll views count
  // too; no candidate or several candidates return false.
  if (found.size() != 1) return false;
  return found.front()->scrollToTop();
}

}  // namespace ui
