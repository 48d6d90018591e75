#pragma once
// Private: routes one window's touches to gesture recognizers and views, and arbitrates
// between recognizers (exclusivity, require-to-fail, held deliveries).
#include <map>
#include <memory>
#include <vector>

#include "ui/GestureRecognizer.h"
#include "ui/Touch.h"

namespace ui {

class Window;

struct TouchRouter {
  explicit TouchRouter(Window& w) : window(w) {}
  // Recognizers still holding touches let go of them (no cycles through a touch's view).
  ~TouchRouter();

  // What a touch owes its view: phases held back by recognizers, whether the view has seen
  // its start, and whether a recognizer took it away (touchesCancelled sent).
  struct TouchState {
    std::shared_ptr<Touch> touch;
    gfx::Point start;
    bool moved = false;     // went beyond the tap radius
    bool finished = false;  // ended or cancelled
    bool viewBegan = false;
    bool viewDone = false;
    std::vector<TouchPhase> held;
    // Recognizers of the touch with their generation when the touch began.
    std::vector<std::pair<std::weak_ptr<GestureRecognizer>, unsigned>> recognizers;
  };

  void handle(int id, TouchPhase phase, gfx::Point p, double time);
  void cancelAll();
  // After any recognizer state change: cancel or flush view deliveries, reset recognizers
  // that are done. Deferred while a touch is being routed.
  void settle();
  // The recognizers taking part in the current gesture.
  std::vector<std::shared_ptr<GestureRecognizer>> arena() const;
  void engage(const std::shared_ptr<GestureRecognizer>& r);

  Window& window;
  std::map<int, std::shared_ptr<TouchState>> active;
  std::vector<std::shared_ptr<TouchState>> pendingStates;  // finished touches with held phases
  std::vector<std::weak_ptr<GestureRecognizer>> engaged;
  bool routing = false;
  bool settleWanted = false;
  double lastTapEnd = -1;
  gfx::Point lastTapPoint;
  int lastTapCount = 0;

 private:
  void route(TouchState& ts, TouchPhase phase, const Event& event);
  void deliverToView(TouchState& ts, TouchPhase phase, const Event& event);
  void flush(TouchState& ts);
  bool takenAway(const TouchState& ts) const;
  bool holdsBegan(const TouchState& ts) const;
  bool holdsEnded(const TouchState& ts) const;
  Event makeEvent(double time) const;
};

// The router of the recognizer's view's window, or null.
TouchRouter* routerFor(const GestureRecognizer& r);

}  // namespace ui
