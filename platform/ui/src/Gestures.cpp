// The concrete recognizers: tap, long press, pan, swipe.
#include <cmath>

#include "Internal.h"
#include "base/RunLoop.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

namespace ui {

namespace {

// Maps a vector of window coordinates into `view`'s directions (null: unchanged).
gfx::Point vectorToView(gfx::Point v, const View* view) {
  // Subtracting the converted origin cancels the view's offset. With the view at x 100, the window
  // vector (30,0) maps to (30-100)-(0-100), which is (30,0).
  if (!view) return v;
  return view->convertPointFrom(v, nullptr) - view->convertPointFrom({0, 0}, nullptr);
}
gfx::Point vectorFromView(gfx::Point v, const View* view) {
  // Inverse of vectorToView, using the same origin subtraction.
  if (!view) return v;
  return view->convertPointTo(v, nullptr) - view->convertPointTo({0, 0}, nullptr);
}
}  // namespace

// --- tap ---

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  // While waitingForFailure() holds, touches are ignored.
  if (waitingForFailure()) return;
  // A new finger down cancels the pending interval timeout, keeping a multi-tap sequence alive.
  base::RunLoop::main().cancelPerforms(this);
  if (int(numberOfTouches()) > touchesRequired_) {
    setState(GestureState::Failed);
    return;
  }
  gfx::Point p = touches.front()->locationInWindow();
  // Each follow-up tap must land within 40 window points of the previous tap's start. A second tap
  // 50 points away fails the gesture.
  if (taps_ > 0 && p.distanceTo(tapStart_) > 40) {
    setState(GestureState::Failed);
    return;
  }
  tapStart_ = p;
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  if (waitingForFailure()) return;
  if (touches.front()->locationInWindow().distanceTo(tapStart_) > kAllowableMovement) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  if (waitingForFailure() || state() != GestureState::Possible) return;
  if (touches.front()->locationInWindow().distanceTo(tapStart_) > kAllowableMovement) {
    setState(GestureState::Failed);
    return;
  }
  if (numberOfTouches() > 1) return;  // the last finger up counts the tap
  // With tapsRequired_ 2, the first lift makes taps_ 1 and schedules the timeout; the second lift
  // makes 2 and ends.
  if (++taps_ >= tapsRequired_) {
    setState(GestureState::Ended);
    return;
  }
  std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  // If no further tap begins within kMaximumTapInterval and nothing is down, the recognizer fails.
  // The weak capture means a destroyed recognizer is not touched.
  base::RunLoop::main().performAfter(this, kMaximumTapInterval, [weak] {
    auto self = weak.lock();
    if (self && self->state() == GestureState::Possible && self->touches().empty())
      self->setState(GestureState::Failed);
  });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(GestureState::Failed); }

void TapGestureRecognizer::reset() {
  GestureRecognizer::reset();
  // The tap count is cleared after the base reset, so a new sequence starts from zero.
  taps_ = 0;
}

// --- long press ---

LongPressGestureRecognizer::LongPressGestureRecognizer() = default;
LongPressGestureRecognizer::~LongPressGestureRecognizer() = default;

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  // An extra finger fails the press only while Possible; after Began, extra fingers are ignored.
  if (int(numberOfTouches()) > touchesRequired_) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  if (state() != GestureState::Possible) return;
  start_ = touches.front()->locationInWindow();
  // The timer starts when the finger count reaches exactly touchesRequired_, replacing any earlier
  // timer. For a two-finger press, it is the second finger down that starts it.
  if (int(numberOfTouches()) == touchesRequired_) {
    base::RunLoop::main().cancelPerforms(this);
    timing_ = true;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    base::RunLoop::main().performAfter(this, minimumPressDuration_, [weak] {
      if (auto self = weak.lock()) static_cast<LongPressGestureRecognizer&>(*self).pressed();
    });
  }
}

void LongPressGestureRecognizer::pressed() {
  timing_ = false;
  // The press begins only if it is still Possible with fingers down; after a failure, the timer
  // does nothing.
  if (state() == GestureState::Possible && !touches().empty()) setState(GestureState::Began);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  if (state() == GestureState::Possible) {
    // Before the timer fires, moving beyond allowableMovement_ fails the press; after Began, any
    // movement sends Changed.
    if (touches.front()->locationInWindow().distanceTo(start_) > allowableMovement_) setState(GestureState::Failed);
  } else if (detail::isActive(state())) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  // Lifting before the timer fires fails the press, and that failure also cancels the timer.
  if (state() == GestureState::Possible)
    setState(GestureState::Failed);
  else if (detail::isActive(state()))
    setState(GestureState::Ended);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (state() == GestureState::Possible)
    setState(GestureState::Failed);
  else if (detail::isActive(state()))
    setState(GestureState::Cancelled);
}

void LongPressGestureRecognizer::reset() {
  GestureRecognizer::reset();
  timing_ = false;
}

// --- pan ---

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
  // Translation is last_ minus origin_, both in window coordinates, mapped into the view's
  // directions.
  return vectorToView(last_ - origin_, view);
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
  // Moves origin_ so that translationInView(view) returns translation right away. Setting {0,0} on
  // each callback yields incremental deltas.
  origin_ = last_ - vectorFromView(translation, view);
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const { return vectorToView(velocity_, view); }

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  if (int(numberOfTouches()) > maxTouches_) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  if (state() != GestureState::Possible) return;
  // The origin is the centroid of the touches. A finger added while Possible restarts from the new
  // centroid.
  origin_ = last_ = locationInView(nullptr);
  lastTime_ = touches.front()->timestamp();
  velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  gfx::Point p = locationInView(nullptr);
  double t = touches.front()->timestamp();
  // Velocity uses only the last two samples. A repeated or older timestamp keeps the previous
  // velocity instead of dividing by zero or a negative. Moving 10 points in 0.02 gives 500.
  if (t > lastTime_) velocity_ = (p - last_) * (1.0 / (t - lastTime_));
  last_ = p;
  lastTime_ = t;
  if (state() == GestureState::Possible) {
    // The pan begins once enough fingers are down and the centroid has moved at least kHysteresis
    // from the origin.
    if (int(numberOfTouches()) >= minTouches_ && p.distanceTo(origin_) >= kHysteresis) setState(GestureState::Began);
  } else if (detail::isActive(state())) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  // last_ takes the lifting touch's window location, not the centroid.
  last_ = touches.front()->locationInWindow();
  // The pan continues while the fingers left still meet minTouches_. With a minimum of 1, lifting
  // one of two fingers gives 2-1=1, so it returns.
  if (int(numberOfTouches()) - 1 >= minTouches_) return;
  if (detail::isActive(state()))
    setState(GestureState::Ended);
  else if (state() == GestureState::Possible)
    setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (detail::isActive(state()))
    setState(GestureState::Cancelled);
  else if (state() == GestureState::Possible)
    setState(GestureState::Failed);
}

void PanGestureRecognizer::reset() {
  GestureRecognizer::reset();
  velocity_ = {};
}

// --- swipe ---

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  // Extra fingers fail the swipe only while Possible.
  if (int(numberOfTouches()) > touchesRequired_) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
    return;
  }
  // Every new finger restarts the start point and time.
  start_ = touches.front()->locationInWindow();
  startTime_ = touches.front()->timestamp();
}

bool SwipeGestureRecognizer::check(gfx::Point p, bool final) {
  (void) final;
  const gfx::Point d = p - start_;
  const struct {
    unsigned dir;
    double along;
    double across;
  } options[] = {{SwipeDirectionRight, d.x, std::fabs(d.y)},
                 {SwipeDirectionLeft, -d.x, std::fabs(d.y)},
                 {SwipeDirectionUp, -d.y, std::fabs(d.x)},
                 {SwipeDirectionDown, d.y, std::fabs(d.x)}};
  // Allowed directions are tried in the order right, left, up, down, and the first match sets
  // recognized_ to that single direction.
  for (auto& o : options) {
    if (!(direction_ & o.dir)) continue;
    // A direction matches when the swipe has covered at least kMinimumDistance along it with
    // sideways drift at most half that. For example, d=(60,20) is a right swipe if
    // kMinimumDistance is at most 60.
    if (o.along >= kMinimumDistance && o.across <= o.along * 0.5) {
      recognized_ = o.dir;
      setState(GestureState::Ended);
      return true;
    }
  }
  // Past 1.5 times the minimum distance without a match, the swipe fails.
  if (std::hypot(d.x, d.y) >= kMinimumDistance * 1.5) {
    setState(GestureState::Failed);  // clearly going another way
    return true;
  }
  // false means undecided; the swipe stays Possible.
  return false;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  if (state() != GestureState::Possible) return;
  // Taking longer than kMaximumDuration fails the swipe.
  if (touches.front()->timestamp() - startTime_ > kMaximumDuration) {
    setState(GestureState::Failed);
    return;
  }
  check(touches.front()->locationInWindow(), false);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  if (state() != GestureState::Possible) return;
  // On lift, an overlong swipe or an undecided check fails. The guard skips the state change when
  // check has already ended or failed the swipe.
  if (touches.front()->timestamp() - startTime_ > kMaximumDuration || !check(touches.front()->locationInWindow(), true))
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::reset() {
  GestureRecognizer::reset();
  // The recognized direction is cleared after the base reset.
  recognized_ = 0;
}

}  // namespace ui
