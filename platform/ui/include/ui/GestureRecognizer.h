#pragma once
// Gesture recognizers see a view's touches before the view does. Each has a state; moving
// it to Began (continuous) or Ended (discrete: "recognized") runs its actions, after the
// delegate's shouldBegin, only when every recognizer it must wait for has failed, and
// makes the other recognizers of the touch fail unless simultaneous recognition is allowed.
// Actions of a recognizer that recognizes on touch-up run before the view's touchesEnded
// of that touch. Attach with View::addGestureRecognizer. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/Touch.h"

namespace ui {

class View;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };
constexpr GestureState GestureRecognized = GestureState::Ended;

// Optional questions a recognizer asks (held weakly; all answers default to yes / no).
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer& /*recognizer*/) { return true; }
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& /*recognizer*/, Touch& /*touch*/) { return true; }
  virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& /*recognizer*/,
                                                                                   GestureRecognizer& /*other*/) {
    return false;
  }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer();
  virtual ~GestureRecognizer();

  // Actions run in the order added; the returned id removes one.
  int addAction(Action action);
  // A member function of `target`, held weakly (skipped once the target is gone).
  template <class T, class R>
  int addTarget(const std::shared_ptr<T>& target, void (T::*action)(R&)) {
    std::weak_ptr<T> weak = target;
    return addActionFor(target.get(), [weak, action](GestureRecognizer& r) {
      if (auto t = weak.lock()) ((*t).*action)(static_cast<R&>(r));
    });
  }
  void removeAction(int id);
  void removeTarget(const void* target);

  GestureState state() const { return state_; }
  std::shared_ptr<View> view() const { return view_.lock(); }

  bool isEnabled() const { return enabled_; }
  // Disabling during a gesture cancels it.
  void setEnabled(bool enabled);
  // On (default): once recognized, the view's touches are cancelled.
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  // On: the view gets touchesBegan only after this recognizer failed (default off).
  bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
  void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
  // On (default): the view's touchesEnded waits while this recognizer may still recognize.
  bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
  void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }

  // This recognizer recognizes only after `other` failed (held weakly).
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

  // The centroid of the touches (the last one after they ended) in `view`; null: window.
  gfx::Point locationInView(const View* view) const;
  size_t numberOfTouches() const { return touches_.size(); }

  // --- for subclasses and the touch router ---
  virtual void touchesBegan(const TouchSet& touches, const Event& event);
  virtual void touchesMoved(const TouchSet& touches, const Event& event);
  virtual void touchesEnded(const TouchSet& touches, const Event& event);
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  // Back to Possible with no touches (after an end, a failure or a cancel).
  virtual void reset();
  // Requests a state change; the arbitration rules above may turn it into Failed or keep
  // it pending while a required recognizer is undecided.
  void setState(GestureState state);
  // Continuous recognizers begin/change/end; discrete ones go straight to Ended.
  virtual bool isContinuous() const { return false; }
  const TouchSet& touches() const { return touches_; }
  bool waitingForFailure() const { return pending_.has_value(); }
  // True while the recognizer, between touches, still expects more (a further tap).
  virtual bool wantsMoreTouches() const { return false; }

 private:
  friend struct TouchRouter;
  friend class View;
  int addActionFor(const void* target, Action action);
  void fireActions();
  void applyState(GestureState state);
  bool mayRecognizeAlongside(GestureRecognizer& other);

  struct ActionEntry {
    int id;
    const void* target;
    Action action;
  };
  std::vector<ActionEntry> actions_;
  int nextActionId_ = 1;
  GestureState state_ = GestureState::Possible;
  std::optional<GestureState> pending_;
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> requiredToFail_;
  TouchSet touches_;
  gfx::Point lastLocation_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool delaysTouchesBegan_ = false;
  bool delaysTouchesEnded_ = true;
  unsigned generation_ = 0;  // bumped by reset()
};

}  // namespace ui
