/*
 * GestureRecognizer is the base state machine. Subclasses feed it touches and call setState, which
 * checks the other recognizers in the router's arena before applyState commits the change. A move
 * from Possible to Began or Ended waits in pending_ while a required-to-fail recognizer is still
 * Possible. It fails if that recognizer has succeeded, if an active rival may not run alongside,
 * or if the delegate refuses. applyState fires actions, cancels delayed run loop work on terminal
 * states, fails waiting rivals when this one starts, replays the pending moves of dependents when
 * this one fails, and then asks the router to settle.
 */
#include "ui/GestureRecognizer.h"

#include <algorithm>

#include "Internal.h"
#include "TouchRouter.h"
#include "base/RunLoop.h"
#include "ui/View.h"

namespace ui {

namespace {}  // namespace

GestureRecognizer::GestureRecognizer() = default;

// Drops any delayed run loop work keyed by this recognizer.
GestureRecognizer::~GestureRecognizer() { base::RunLoop::main().cancelPerforms(this); }

int GestureRecognizer::addAction(Action action) { return addActionFor(nullptr, std::move(action)); }

// Ids are unique per recognizer. Duplicate targets get separate entries.
int GestureRecognizer::addActionFor(const void* target, Action action) {
  int id = nextActionId_++;
  actions_.push_back({id, target, std::move(action)});
  return id;
}

void GestureRecognizer::removeAction(int id) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [id](auto& a) { return a.id == id; }),
                 actions_.end());
}

void GestureRecognizer::removeTarget(const void* target) {
  // Removes every entry for the target. A null target removes all untargeted actions.
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [target](auto& a) { return a.target == target; }),
                 actions_.end());
}

void GestureRecognizer::setEnabled(bool enabled) {
  detail::checkMainThread("GestureRecognizer::setEnabled");
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling an active recognizer cancels it, which fires actions. A Possible one holding touches
  // or a pending move fails without firing. Otherwise, and on enabling, only the flag changes.
  if (!enabled) {
    if (detail::isActive(state_))
      applyState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible && (!touches_.empty() || pending_))
      applyState(GestureState::Failed);
  }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  // Null and self are ignored and duplicates are kept. Entries are locked on use, so a dependency
  // that has gone away is skipped.
  if (other && other.get() != this) requiredToFail_.push_back(other);
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
  gfx::Point p = lastLocation_;
  // With touches down, the result is their centroid in window coordinates: (0,0) and (100,50) give
  // (50,25). With none, it is lastLocation_. A null view returns window coordinates.
  if (!touches_.empty()) {
    p = {};
    for (auto& t : touches_) p = p + t->locationInWindow();
    p = p * (1.0 / double(touches_.size()));
  }
  return view ? view->convertPointFrom(p, nullptr) : p;
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {}

// Subclass resets call this first and then clear their own fields.
void GestureRecognizer::reset() {
  base::RunLoop::main().cancelPerforms(this);
  state_ = GestureState::Possible;
  pending_.reset();
  touches_.clear();
  ++generation_;
}

// Either side's delegate can allow it; this one's is asked first. With no delegates, the answer is
// false.
bool GestureRecognizer::mayRecognizeAlongside(GestureRecognizer& other) {
  auto mine = delegate();
  if (mine && mine->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) return true;
  auto theirs = other.delegate();
  return theirs && theirs->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this);
}

void GestureRecognizer::setState(GestureState s) {
  detail::checkMainThread("GestureRecognizer::setState");
  // Repeating a state is ignored, except Changed, which fires actions on every call.
  if (s == state_ && s != GestureState::Changed) return;
  // Only leaving Possible for Began or Ended is checked against others; Ended is how discrete
  // recognizers start.
  const bool starting = state_ == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended);
  if (starting) {
    TouchRouter* router = routerFor(*this);
    // Without a router, the arena is empty, so every dependency counts as failed, no rival blocks,
    // and only the delegate can refuse.
    auto arena = router ? router->arena() : std::vector<std::shared_ptr<GestureRecognizer>>{};
    auto engaged = [&](const GestureRecognizer* r) {
      return std::any_of(arena.begin(), arena.end(), [&](auto& a) { return a.get() == r; });
    };
    for (auto& w : requiredToFail_) {
      auto dep = w.lock();
      // A dependency that is gone, has no view, or is not in the arena is treated as failed.
      if (!dep || !dep->view() || !engaged(dep.get())) continue;  // not in play: as good as failed
      if (dep->state_ == GestureState::Possible) {
        // The move is held until the dependency fails; applyState on that failure replays it
        // through setState.
        pending_ = s;
        return;
      }
      // A dependency that is active or has ended has succeeded, so this one loses.
      if (dep->state_ != GestureState::Failed && dep->state_ != GestureState::Cancelled) {
        applyState(GestureState::Failed);
        return;
      }
    }
    for (auto& other : arena) {
      if (other.get() == this) continue;
      // A rival counts as active while Began or Changed, or when it is a discrete one that has
      // Ended while fingers are still down.
      const bool otherActive =
          detail::isActive(other->state_) ||
          (other->state_ == GestureState::Ended && other->isContinuous() == false && !other->touches_.empty());
      if (otherActive && !mayRecognizeAlongside(*other)) {
        applyState(GestureState::Failed);
        return;
      }
    }
    // The delegate is asked last, after the arena checks pass.
    auto d = delegate();
    if (d && !d->gestureRecognizerShouldBegin(*this)) {
      applyState(GestureState::Failed);
      return;
    }
  }
  applyState(s);
}

void GestureRecognizer::fireActions() {
  auto keep = weak_from_this().lock();
  // Works from a copy kept alive by keep; unlike Control, actions removed during dispatch still
  // run. Empty callbacks are skipped.
  auto actions = actions_;
  for (auto& a : actions)
    if (a.action) a.action(*this);
}

void GestureRecognizer::applyState(GestureState s) {
  auto keep = weak_from_this().lock();
  const GestureState old = state_;
  state_ = s;
  pending_.reset();
  if (s == GestureState::Failed || s == GestureState::Cancelled || s == GestureState::Ended) {
    // Terminal states drop delayed work such as a tap's interval timeout or a long press timer.
    base::RunLoop::main().cancelPerforms(this);
  }
  const bool starting = old == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended);
  // Cancelled fires actions only when it interrupts an active gesture. Failed and Possible never
  // fire.
  if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
      (s == GestureState::Cancelled && detail::isActive(old))) {
    fireActions();
  }
  TouchRouter* router = routerFor(*this);
  if (router) {
    auto arena = router->arena();
    auto dependsOn = [](GestureRecognizer& r, GestureRecognizer* dep) {
      return std::any_of(r.requiredToFail_.begin(), r.requiredToFail_.end(),
                         [&](auto& w) { return w.lock().get() == dep; });
    };
    if (starting) {
      // The others of the gesture lose, unless they may recognize alongside; those that
      // wait for this one to fail lose too.
      for (auto& other : arena) {
        // Rivals still in Possible fail if they wait on this one or may not run alongside. This
        // recurses through their own applyState.
        if (other.get() == this || other->state_ != GestureState::Possible) continue;
        if (dependsOn(*other, this) || !mayRecognizeAlongside(*other)) other->applyState(GestureState::Failed);
      }
    } else if (s == GestureState::Failed) {
      for (auto& other : arena) {
        if (other.get() == this || !other->pending_ || !dependsOn(*other, this)) continue;
        GestureState wanted = *other->pending_;
        other->pending_.reset();
        // The move is replayed through setState so it is checked again against other dependencies,
        // rivals and the delegate.
        other->setState(wanted);
      }
    }
    // Runs after every committed change, including nested ones.
    router->settle();
  }
}

}  // namespace ui
