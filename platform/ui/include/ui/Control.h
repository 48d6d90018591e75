#pragma once
// The base of buttons, switches, sliders and text fields: a state (normal, highlighted,
// disabled, selected: flags) and actions sent for control events. A touch that goes down
// inside sends TouchDown and highlights the control; moving keeps the highlight while the
// finger stays within 70 points of the bounds; lifting sends TouchUpInside or
// TouchUpOutside; a cancelled touch (a scroll view took it) sends TouchCancel. A disabled
// control takes no touches. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "ui/View.h"

namespace ui {

// Control state flags; normal is no flag set.
enum ControlStateFlags : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1u << 0,
  ControlStateDisabled = 1u << 1,
  ControlStateSelected = 1u << 2,
};

enum ControlEvents : unsigned {
  ControlEventTouchDown = 1u << 0,
  ControlEventTouchDownRepeat = 1u << 1,
  ControlEventTouchDragInside = 1u << 2,
  ControlEventTouchDragOutside = 1u << 3,
  ControlEventTouchDragEnter = 1u << 4,
  ControlEventTouchDragExit = 1u << 5,
  ControlEventTouchUpInside = 1u << 6,
  ControlEventTouchUpOutside = 1u << 7,
  ControlEventTouchCancel = 1u << 8,
  ControlEventValueChanged = 1u << 12,
  ControlEventEditingDidBegin = 1u << 16,
  ControlEventEditingChanged = 1u << 17,
  ControlEventEditingDidEnd = 1u << 18,
  ControlEventEditingDidEndOnExit = 1u << 19,
  ControlEventAllTouchEvents = 0x00000FFFu,
  ControlEventAllEditingEvents = 0x000F0000u,
  ControlEventAllEvents = 0xFFFFFFFFu,
};

class Control : public View {
 public:
  // `event` is the touch event that caused the action, or null (programmatic sends).
  using Action = std::function<void(Control& sender, const Event* event)>;

  Control();
  explicit Control(const gfx::Rect& frame);
  ~Control() override;

  // Actions run in the order added; the id removes one.
  int addAction(unsigned events, Action action);
  // A member function of `target`, held weakly (skipped once the target is gone).
  template <class T>
  int addTarget(const std::shared_ptr<T>& target, void (T::*action)(Control&), unsigned events) {
    std::weak_ptr<T> weak = target;
    return addActionFor(target.get(), events, [weak, action](Control& c, const Event*) {
      if (auto t = weak.lock()) ((*t).*action)(c);
    });
  }
  void removeAction(int id);
  // Removes the target's actions for `events` (all of its actions for ControlEventAllEvents).
  void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
  // Number of actions registered for any of `events`.
  size_t actionCount(unsigned events = ControlEventAllEvents) const;
  void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

  // --- state ---
  unsigned state() const;
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  // Called after the highlight changed (besides the virtual stateDidChange).
  void setHighlightChangeHandler(std::function<void(Control&, bool highlighted)> handler) {
    highlightHandler_ = std::move(handler);
  }
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // Touch tracking; subclasses (slider, switch) override and call the base.
  virtual bool beginTrackingWithTouch(Touch& touch, const Event& event);
  virtual bool continueTrackingWithTouch(Touch& touch, const Event& event);
  virtual void endTrackingWithTouch(Touch* touch, const Event& event);
  virtual void cancelTrackingWithEvent(const Event* event);

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  std::shared_ptr<View> hitTest(gfx::Point point, const Event* event) override;

  // How far outside its bounds a finger still counts as inside.
  static constexpr double kTouchSlop = 70;

 protected:
  // Any of enabled, selected, highlighted changed.
  virtual void stateDidChange() {}

 private:
  int addActionFor(const void* target, unsigned events, Action action);
  struct Entry {
    int id;
    const void* target;
    unsigned events;
    Action action;
  };
  std::vector<Entry> actions_;
  std::function<void(Control&, bool)> highlightHandler_;
  int nextId_ = 1;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
};

}  // namespace ui
