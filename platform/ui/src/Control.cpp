/*
 * Control keeps a list of action entries (id, optional target pointer, event bitmask, callback)
 * and runs the matching ones whenever its touch handling produces control events. The four touch
 * handlers turn one touch into highlight changes and event masks: down, drag
 * inside/outside/enter/exit, up inside/outside, and cancel. Between these steps they call the
 * begin/continue/end/cancel tracking hooks, and tracking_ records whether the hooks still want the
 * touch. The enabled, selected and highlighted flags combine into the state() bitmask, and every
 * real change to them calls stateDidChange and requests layout and display.
 */
#include "ui/Control.h"

#include <algorithm>

#include "Internal.h"
#include "ui/Touch.h"

namespace ui {

Control::Control() = default;
Control::Control(const gfx::Rect& frame) : View(frame) {}
Control::~Control() = default;

// Ids come from a per-control counter, so each registration gets its own entry and id. Registering
// the same target or events twice creates two entries.
int Control::addActionFor(const void* target, unsigned events, Action action) {
  const int id = nextId_++;
  actions_.push_back({id, target, events, std::move(action)});
  return id;
}

// Untargeted actions are stored with a null target, so removeTarget(nullptr, ...) applies to them.
int Control::addAction(unsigned events, Action action) { return addActionFor(nullptr, events, std::move(action)); }

// Removes every entry with this id. An unknown id changes nothing.
void Control::removeAction(int id) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.id == id; }),
                 actions_.end());
}

// Only the given bits are cleared from this target's entries, so an entry also registered for
// other events survives. For example, TouchDown|TouchUpInside minus TouchDown leaves
// TouchUpInside. Entries left with no bits are then dropped, whatever their target, and that
// includes ones added with an events mask of 0.
void Control::removeTarget(const void* target, unsigned events) {
  for (auto& e : actions_)
    if (e.target == target) e.events &= ~events;
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                 actions_.end());
}

// Counts entries sharing at least one bit with events, not exact matches. An events mask of 0
// yields 0.
size_t Control::actionCount(unsigned events) const {
  return static_cast<size_t>(
      std::count_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
  detail::checkMainThread("Control::sendActionsForControlEvents");
  // An action may remove actions or the control itself: run a copy and keep the control.
  auto keep = weak_from_this().lock();
  // Iterating a copy lets actions add or remove entries without disturbing the loop. Entries added
  // during dispatch do not run in this pass.
  const auto snapshot = actions_;
  for (const auto& e : snapshot) {
    if ((e.events & events) == 0) continue;
    // An entry removed by an earlier action in the same dispatch is skipped, even though the copy
    // still holds it.
    const bool stillThere = std::any_of(actions_.begin(), actions_.end(), [&](const Entry& x) { return x.id == e.id; });
    if (stillThere) e.action(*this, event);
  }
}

// The result always contains ControlStateNormal, with the other bits ORed in. For example, a
// disabled, selected control yields Normal|Disabled|Selected.
unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling during a touch calls the cancel hook with a null event before stateDidChange runs.
  if (!enabled && tracking_) cancelTrackingWithEvent(nullptr);
  stateDidChange();
  setNeedsLayout();
  setNeedsDisplay();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
  setNeedsLayout();
  setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
  setNeedsLayout();
  setNeedsDisplay();
  // The handler runs only on a real change, after redraw has been requested.
  if (highlightHandler_) highlightHandler_(*this, highlighted);
}

std::shared_ptr<View> Control::hitTest(gfx::Point point, const Event* event) {
  // A disabled control and its whole subtree are skipped by hit-testing, so touches fall through
  // to views behind it.
  if (!enabled_) return nullptr;
  return View::hitTest(point, event);
}

// The base hooks keep tracking for the whole touch. Subclasses return false to stop continue
// calls.
bool Control::beginTrackingWithTouch(Touch&, const Event&) { return true; }
bool Control::continueTrackingWithTouch(Touch&, const Event&) { return true; }
void Control::endTrackingWithTouch(Touch*, const Event&) {}
void Control::cancelTrackingWithEvent(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
  auto touch = anyTouch(touches);
  if (!touch || !enabled_) return;
  // The touch is taken as inside on down without a location check.
  touchInside_ = true;
  tracking_ = beginTrackingWithTouch(*touch, event);
  setHighlighted(true);
  unsigned events = ControlEventTouchDown;
  // The second tap of a double tap sends TouchDown|TouchDownRepeat.
  if (touch->tapCount() > 1) events |= ControlEventTouchDownRepeat;
  sendActionsForControlEvents(events, &event);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
  auto touch = anyTouch(touches);
  if (!touch || !enabled_) return;
  const gfx::Point p = touch->locationInView(this);
  // The negative inset grows the bounds by kTouchSlop on every side, so a touch slightly outside
  // still counts as inside.
  const bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
  const bool wasInside = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  // Once continueTrackingWithTouch returns false, the hook is not called again for this touch, but
  // drag events keep firing.
  if (tracking_) tracking_ = continueTrackingWithTouch(*touch, event);
  unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
  // Enter and exit bits are added only on transitions. Leaving the bounds sends
  // DragOutside|DragExit; staying outside sends DragOutside alone.
  if (inside && !wasInside) events |= ControlEventTouchDragEnter;
  if (!inside && wasInside) events |= ControlEventTouchDragExit;
  sendActionsForControlEvents(events, &event);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
  auto touch = anyTouch(touches);
  if (!touch || !enabled_) return;
  const gfx::Point p = touch->locationInView(this);
  const bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
  touchInside_ = inside;
  if (tracking_) endTrackingWithTouch(touch.get(), event);
  tracking_ = false;
  // The highlight is cleared before the up actions run, so they see the unhighlighted state.
  // touchInside_ stays set while they run and is cleared only after them.
  setHighlighted(false);
  sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, &event);
  touchInside_ = false;
}

// Unlike the other handlers, this ignores enabled_ and the touch set, so a cancellation always
// resets tracking and highlight and sends TouchCancel.
void Control::touchesCancelled(const TouchSet&, const Event& event) {
  if (tracking_) cancelTrackingWithEvent(&event);
  tracking_ = false;
  touchInside_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchCancel, &event);
}

}  // namespace ui
