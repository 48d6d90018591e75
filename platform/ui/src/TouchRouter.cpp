/*
 * Routes one window's raw touches. handle creates or updates a Touch and its TouchState. route
 * feeds the phase to the recognizers gathered when the touch began, then queues it for the hit
 * view. flush delivers the queued phases unless a recognizer delays them or takes the touch away,
 * in which case the view gets touchesCancelled. settle then flushes again and resets finished
 * recognizers until nothing changes. Shared state: active holds touches in progress by id,
 * pendingStates holds finished touches that still owe their view phases, engaged lists the
 * recognizers in the gesture, and routing defers settle calls made during routing.
 */
#include "TouchRouter.h"

#include <algorithm>

#include "Internal.h"
#include "ui/Button.h"
#include "ui/PageControl.h"
#include "ui/Switch.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace ui {

namespace {
constexpr double kTapRadius = 10;           // a touch that moves further is no tap
constexpr double kMultiTapInterval = 0.35;  // seconds between a lift and the next tap
constexpr double kMultiTapRadius = 40;

// Only live recognizers become candidates for a new touch or receive its callbacks.
bool isLive(GestureState s) { return s == GestureState::Possible || detail::isActive(s); }

// A button, switch or page control whose default action is a single tap keeps that tap from
// the single-tap recognizers of the views around it: the control acts, they never see it.
bool takesItsOwnTap(const View* hit) {
  return dynamic_cast<const Button*>(hit) || dynamic_cast<const Switch*>(hit) || dynamic_cast<const PageControl*>(hit);
}
// Double taps and two-finger taps are not single taps, so those recognizers around a control still
// get the touch.
bool isSingleTap(const GestureRecognizer& r) {
  auto tap = dynamic_cast<const TapGestureRecognizer*>(&r);
  return tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1;
}
}  // namespace

TouchRouter* routerFor(const GestureRecognizer& r) {
  auto v = r.view();
  if (!v) return nullptr;
  auto w = v->window();
  return w ? &w->router() : nullptr;
}

TouchRouter::~TouchRouter() {
  for (auto& [id, ts] : active) {
    for (auto& [weak, gen] : ts->recognizers)
      if (auto r = weak.lock()) r->reset();
  }
}

// Dead entries are skipped here. settle removes them from engaged.
std::vector<std::shared_ptr<GestureRecognizer>> TouchRouter::arena() const {
  std::vector<std::shared_ptr<GestureRecognizer>> out;
  for (auto& w : engaged)
    if (auto r = w.lock()) out.push_back(r);
  return out;
}

// Each weak entry is locked and compared, so a recognizer appears in engaged at most once.
void TouchRouter::engage(const std::shared_ptr<GestureRecognizer>& r) {
  for (auto& w : engaged)
    if (w.lock() == r) return;
  engaged.push_back(r);
}

// The event holds every active touch, ordered by id. A finished touch is dropped from active, so
// flushes that run later from settle no longer include it.
Event TouchRouter::makeEvent(double time) const {
  TouchSet all;
  for (auto& [id, ts] : active) all.push_back(ts->touch);
  return Event(std::move(all), time);
}

void TouchRouter::handle(int id, TouchPhase phase, gfx::Point p, double time) {
  auto it = active.find(id);
  // A repeated Began for a known id is treated as Moved. Other phases for unknown ids are dropped,
  // and Stationary is always ignored.
  if (phase == TouchPhase::Began && it != active.end()) phase = TouchPhase::Moved;
  if (phase != TouchPhase::Began && it == active.end()) return;
  if (phase == TouchPhase::Stationary) return;

  std::shared_ptr<TouchState> ts;
  if (phase == TouchPhase::Began) {
    ts = std::make_shared<TouchState>();
    auto touch = std::make_shared<Touch>();
    touch->id_ = id;
    touch->location_ = touch->previous_ = p;
    touch->timestamp_ = time;
    touch->window_ = std::static_pointer_cast<Window>(window.shared());
    // A lift at t=1.00 with count 1, followed by a touch at t=1.20 that is 20 points away, gives
    // tapCount 2. A touch at t=1.40 would start again at 1. A lastTapEnd of -1 means there is no
    // tap to continue.
    if (lastTapEnd >= 0 && time - lastTapEnd <= kMultiTapInterval && p.distanceTo(lastTapPoint) <= kMultiTapRadius)
      touch->tapCount_ = lastTapCount + 1;
    else
      touch->tapCount_ = 1;
    auto hit = window.hitTest(window.convertPointFrom(p, nullptr), nullptr);
    touch->view_ = hit;
    if (hit.get() != &window) touch->viewHold_ = hit;  // the window must not keep itself alive
    ts->touch = touch;
    ts->start = p;
    std::vector<std::shared_ptr<GestureRecognizer>> candidates;
    const bool controlTap = takesItsOwnTap(hit.get());
    // Walking from the hit view up through its superviews puts deeper recognizers first, so they
    // get each phase first.
    for (auto v = hit; v; v = v->superview()) {
      for (auto& r : v->gestureRecognizers()) {
        if (!r->isEnabled() || !isLive(r->state())) continue;
        if (controlTap && v != hit && isSingleTap(*r)) continue;
        auto d = r->delegate();
        if (d && !d->gestureRecognizerShouldReceiveTouch(*r, *touch)) continue;
        candidates.push_back(r);
      }
    }
    // A recognizer waiting for a further tap fails when the next touch goes elsewhere.
    for (auto& r : arena()) {
      // Only idle recognizers that did not get this touch are failed.
      if (r->touches_.empty() && r->state() == GestureState::Possible && !r->waitingForFailure() &&
          std::find(candidates.begin(), candidates.end(), r) == candidates.end()) {
        r->setState(GestureState::Failed);
      }
    }
    for (auto& r : candidates) {
      touch->recognizers_.push_back(r);
      // The generation is recorded so that route and the hold checks ignore a recognizer whose
      // generation changes during the touch.
      ts->recognizers.emplace_back(r, r->generation_);
      engage(r);
    }
    active[id] = ts;
  } else {
    ts = it->second;
    ts->touch->previous_ = ts->touch->location_;
    ts->touch->location_ = p;
    ts->touch->timestamp_ = time;
    // moved never clears, so a touch that strays beyond 10 points and comes back still does not
    // count as a tap.
    if (p.distanceTo(ts->start) > kTapRadius) ts->moved = true;
  }
  ts->touch->phase_ = phase;

  // A settle requested during route only sets settleWanted. The settle call at the end runs it
  // once.
  routing = true;
  Event event = makeEvent(time);
  route(*ts, phase, event);
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    ts->finished = true;
    active.erase(id);
    // Only an unmoved Ended touch records a tap. A moved or cancelled touch clears lastTapEnd, so
    // the next touch counts from 1.
    if (phase == TouchPhase::Ended && !ts->moved) {
      lastTapEnd = time;
      lastTapPoint = p;
      lastTapCount = ts->touch->tapCount_;
    } else {
      lastTapEnd = -1;
    }
    // The touch has left active, so pendingStates keeps it until its held phases reach the view.
    if (!ts->viewDone) pendingStates.push_back(ts);
  }
  routing = false;
  settle();
}

void TouchRouter::route(TouchState& ts, TouchPhase phase, const Event& event) {
  auto touch = ts.touch;
  TouchSet one{touch};
  const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  for (auto& [weak, gen] : ts.recognizers) {
    auto r = weak.lock();
    if (!r) continue;
    if (r->generation_ != gen || !r->view() || !r->isEnabled()) {
      // Switched off or taken off its view during the touch, it still lets go of the touch:
      // holding it, it would never start over (nor let the touched view go).
      if (ending) r->touches_.erase(std::remove(r->touches_.begin(), r->touches_.end(), touch), r->touches_.end());
      continue;
    }
    r->lastLocation_ = touch->location_;
    const bool live = isLive(r->state());
    switch (phase) {
      case TouchPhase::Began:
        // The touch is held even by a recognizer that is not live, and released on the ending
        // phase either way. settle never resets a recognizer that still holds touches.
        r->touches_.push_back(touch);
        if (live) r->touchesBegan(one, event);
        break;
      case TouchPhase::Moved:
        if (live) r->touchesMoved(one, event);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Cancelled:
        if (live) {
          if (phase == TouchPhase::Ended)
            r->touchesEnded(one, event);
          else
            r->touchesCancelled(one, event);
        }
        r->touches_.erase(std::remove(r->touches_.begin(), r->touches_.end(), touch), r->touches_.end());
        break;
      default:
        break;
    }
  }
  deliverToView(ts, phase, event);
}

bool TouchRouter::takenAway(const TouchState& ts) const {
  for (auto& [weak, gen] : ts.recognizers) {
    auto r = weak.lock();
    if (!r || r->generation_ != gen || !r->view()) continue;
    if (!r->cancelsTouchesInView()) continue;
    // isEnabled is not checked here, unlike in the hold checks.
    if (detail::isActive(r->state()) || r->state() == GestureState::Ended) return true;
  }
  return false;
}

bool TouchRouter::holdsBegan(const TouchState& ts) const {
  for (auto& [weak, gen] : ts.recognizers) {
    auto r = weak.lock();
    if (!r || r->generation_ != gen || !r->view() || !r->isEnabled()) continue;
    // A delay holds only while the recognizer is Possible. Success or failure releases it.
    if (r->delaysTouchesBegan() && r->state() == GestureState::Possible) return true;
  }
  return false;
}

bool TouchRouter::holdsEnded(const TouchState& ts) const {
  for (auto& [weak, gen] : ts.recognizers) {
    auto r = weak.lock();
    if (!r || r->generation_ != gen || !r->view() || !r->isEnabled()) continue;
    if (r->delaysTouchesEnded() && r->state() == GestureState::Possible) return true;
  }
  return false;
}

void TouchRouter::deliverToView(TouchState& ts, TouchPhase phase, const Event&) {
  if (ts.viewDone) return;
  ts.held.push_back(phase);
  flush(ts);
}

void TouchRouter::flush(TouchState& ts) {
  if (ts.viewDone) return;
  auto view = ts.touch->view();
  Event event = makeEvent(ts.touch->timestamp());
  TouchSet one{ts.touch};
  // When the touch is taken away, held phases are dropped. The view gets touchesCancelled only if
  // it saw Began, and the phase is set to Cancelled just for that call.
  if (takenAway(ts)) {
    ts.held.clear();
    ts.viewDone = true;
    if (ts.viewBegan && view) {
      auto saved = ts.touch->phase_;
      ts.touch->phase_ = TouchPhase::Cancelled;
      view->touchesCancelled(one, event);
      ts.touch->phase_ = saved;
    }
    return;
  }
  while (!ts.held.empty()) {
    TouchPhase ph = ts.held.front();
    // Delivery stops at the first held phase, so later phases queued behind it wait too and order
    // is kept.
    if (ph == TouchPhase::Began && holdsBegan(ts)) return;
    if (ph == TouchPhase::Ended && holdsEnded(ts)) return;
    ts.held.erase(ts.held.begin());
    // With no view, the phases are consumed, and an ending phase marks the touch done so settle
    // can drop it from pendingStates.
    if (!view) {
      if (ph == TouchPhase::Ended || ph == TouchPhase::Cancelled) ts.viewDone = true;
      continue;
    }
    switch (ph) {
      case TouchPhase::Began:
        ts.viewBegan = true;
        view->touchesBegan(one, event);
        break;
      case TouchPhase::Moved:
        if (ts.viewBegan) view->touchesMoved(one, event);
        break;
      case TouchPhase::Ended:
        ts.viewDone = true;
        if (ts.viewBegan) view->touchesEnded(one, event);
        break;
      case TouchPhase::Cancelled:
        ts.viewDone = true;
        if (ts.viewBegan) view->touchesCancelled(one, event);
        break;
      default:
        break;
    }
  }
}

void TouchRouter::settle() {
  if (routing) {
    settleWanted = true;
    return;
  }
  // Settling may run actions that change states again: repeat until quiet.
  for (int round = 0; round < 8; ++round) {
    settleWanted = false;
    // routing stays set so that nested settle calls request another round instead of recursing.
    routing = true;
    // Copies are iterated, so callbacks that add or remove touches while flushing do not disturb
    // the loops.
    for (auto& [id, ts] : std::map<int, std::shared_ptr<TouchState>>(active)) flush(*ts);
    for (auto& ts : std::vector<std::shared_ptr<TouchState>>(pendingStates)) flush(*ts);
    pendingStates.erase(
        std::remove_if(pendingStates.begin(), pendingStates.end(), [](auto& ts) { return ts->viewDone; }),
        pendingStates.end());
    // Recognizers that are done and hold no touches start over.
    for (auto& r : arena()) {
      // A finished recognizer keeps its state until its last touch ends.
      if (!r->touches_.empty()) continue;
      const GestureState s = r->state();
      if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) r->reset();
    }
    engaged.erase(std::remove_if(engaged.begin(), engaged.end(),
                                 [](auto& w) {
                                   auto r = w.lock();
                                   // Recognizers waiting for another recognizer to fail, or
                                   // wanting more touches, stay engaged across touches.
                                   return !r || !r->view() ||
                                          (r->touches_.empty() && r->state() == GestureState::Possible &&
                                           !r->waitingForFailure() && !r->wantsMoreTouches());
                                 }),
                  engaged.end());
    routing = false;
    // After 8 rounds, any remaining request waits for the next settle call.
    if (!settleWanted) break;
  }
}

void TouchRouter::cancelAll() {
  // The map is copied because handle erases each touch. Each touch is cancelled at its last
  // location and time.
  auto ids = active;
  for (auto& [id, ts] : ids) handle(id, TouchPhase::Cancelled, ts->touch->location_, ts->touch->timestamp_);
}

}  // namespace ui
