#pragma once
// The root of a view tree on the screen. The host injects touches into the key window and
// renders it; touches are hit-tested, shown to gesture recognizers first and then
// delivered to views along the responder chain. Main thread only.
#include <memory>
#include <set>

#include "gfx/Image.h"
#include "ui/Touch.h"
#include "ui/View.h"

namespace ui {

struct TouchRouter;

class Window : public View {
 public:
  // A window the size of the main screen.
  Window();
  explicit Window(const gfx::Rect& frame);
  ~Window() override;

  std::shared_ptr<Window> window() const override;

  void makeKeyWindow();
  // Makes the window key and shows it (hidden = false).
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  static std::shared_ptr<Window> keyWindow();

  // --- host input ---
  // One finger's event in window coordinates at `timestamp` (Clock seconds). `touchId`
  // tells fingers apart; a Began for an id still down is taken as Moved, events for an id
  // not down are ignored. A finger that comes down on the shown status bar belongs to the
  // status bar: it reaches no view, and lifting it scrolls the window's one scroll-to-top
  // scroll view to its top (ScrollView::handleStatusBarTap).
  void handleTouch(int touchId, TouchPhase phase, gfx::Point point, double timestamp);
  // Cancels every touch in flight (the application lost focus).
  void cancelAllTouches();
  // Number of fingers down.
  int touchesInFlight() const;

  // --- rendering ---
  // Lays out the tree and draws it with presentation values into `canvas` (window
  // coordinates at the canvas's origin).
  void render(gfx::Canvas& canvas);
  // The window drawn into an opaque image at the screen's scale.
  gfx::Image renderImage();

  // --- responder chain ---
  Responder* nextResponder() const override;
  // The responder after the window (the application), held weakly.
  void setNextResponder(std::weak_ptr<Responder> next) { next_ = std::move(next); }

  // Internal: the touch router (gesture arbitration).
  TouchRouter& router() { return *router_; }

 private:
  std::unique_ptr<TouchRouter> router_;
  std::weak_ptr<Responder> next_;
  std::set<int> statusBarTouches_;
};

// True while any layer animation is before its end (hosts keep rendering while it holds).
bool animationsRunning();

}  // namespace ui
