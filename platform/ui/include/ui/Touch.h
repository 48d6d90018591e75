#pragma once
// A finger on the screen and the event that carries it. Made by the window from what the
// host injects; handed to responders and gesture recognizers. Main thread only.
#include <memory>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/Responder.h"

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
 public:
  // The location in `view`'s coordinates (model values); null: the window's coordinates.
  gfx::Point locationInView(const View* view) const;
  gfx::Point previousLocationInView(const View* view) const;
  gfx::Point locationInWindow() const { return location_; }

  TouchPhase phase() const { return phase_; }
  // 1 for a single tap; 2 when it began soon after and near an earlier tap, and so on.
  int tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }
  int identifier() const { return id_; }
  // The view the touch began on (hit-tested at touch-down); the touch keeps it alive until
  // it ends, so a view taken out of the tree mid-touch still hears the end.
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // The recognizers that see this touch.
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

 private:
  friend class Window;
  friend struct TouchRouter;
  int id_ = 0;
  TouchPhase phase_ = TouchPhase::Began;
  gfx::Point location_;
  gfx::Point previous_;
  double timestamp_ = 0;
  int tapCount_ = 1;
  std::weak_ptr<View> view_;
  std::shared_ptr<View> viewHold_;  // view_ kept alive, unless it is the window itself
  std::weak_ptr<Window> window_;
  std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
};

class Event {
 public:
  const TouchSet& allTouches() const { return touches_; }
  // The touches of the event that began on `view`.
  TouchSet touchesForView(const View* view) const;
  double timestamp() const { return timestamp_; }

  Event() = default;
  Event(TouchSet touches, double timestamp) : touches_(std::move(touches)), timestamp_(timestamp) {}

 private:
  TouchSet touches_;
  double timestamp_ = 0;
};

// Any one touch of the set (the first), or null when empty.
inline std::shared_ptr<Touch> anyTouch(const TouchSet& touches) { return touches.empty() ? nullptr : touches.front(); }

}  // namespace ui
