#pragma once
// Recognizes a finger moving: Began once it has moved 10 points from where it went down,
// Changed on each later move, Ended on lift, Cancelled when the touch is cancelled.
// The translation counts from the touch-down point. Continuous.
#include "ui/GestureRecognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;

  int minimumNumberOfTouches() const { return minTouches_; }
  void setMinimumNumberOfTouches(int n) { minTouches_ = n < 1 ? 1 : n; }
  int maximumNumberOfTouches() const { return maxTouches_; }
  void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }

  // The movement since touch-down (or since the last setTranslation) in `view`'s
  // coordinate directions; null view: the window's.
  gfx::Point translationInView(const View* view) const;
  void setTranslation(gfx::Point translation, const View* view);
  // Points per second over the last move, in `view`'s directions.
  gfx::Point velocityInView(const View* view) const;

  bool isContinuous() const override { return true; }
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  int minTouches_ = 1;
  int maxTouches_ = 1 << 20;
  gfx::Point origin_;  // window coordinates
  gfx::Point last_;
  gfx::Point velocity_;  // window points per second
  double lastTime_ = 0;
};

}  // namespace ui
