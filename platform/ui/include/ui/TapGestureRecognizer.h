#pragma once
// Recognizes one or more taps: each touch lifts within 10 points of where it went down;
// a further tap must begin within 0.35 s of the last lift. Discrete.
#include "ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
 public:
  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int n) { tapsRequired_ = n < 1 ? 1 : n; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }

  static constexpr double kAllowableMovement = 10;
  static constexpr double kMaximumTapInterval = 0.35;

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;
  bool wantsMoreTouches() const override { return taps_ > 0 && state() == GestureState::Possible; }

 private:
  int tapsRequired_ = 1;
  int touchesRequired_ = 1;
  int taps_ = 0;
  gfx::Point tapStart_;
};

}  // namespace ui
