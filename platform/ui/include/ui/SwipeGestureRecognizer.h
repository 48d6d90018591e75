#pragma once
// Recognizes a quick stroke in one of the allowed directions: at least 30 points along it,
// within 0.5 s of touch-down, drifting sideways at most half as far. Discrete.
#include "ui/GestureRecognizer.h"

namespace ui {

enum SwipeDirection : unsigned {
  SwipeDirectionRight = 1 << 0,
  SwipeDirectionLeft = 1 << 1,
  SwipeDirectionUp = 1 << 2,
  SwipeDirectionDown = 1 << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMinimumDistance = 30;
  static constexpr double kMaximumDuration = 0.5;

  // A mask of SwipeDirection values (default right).
  unsigned direction() const { return direction_; }
  void setDirection(unsigned mask) { direction_ = mask; }
  int numberOfTouchesRequired() const { return touchesRequired_; }
  void setNumberOfTouchesRequired(int n) { touchesRequired_ = n < 1 ? 1 : n; }
  // The direction that was recognized (0 before).
  unsigned recognizedDirection() const { return recognized_; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  void reset() override;

 private:
  bool check(gfx::Point p, bool final);
  unsigned direction_ = SwipeDirectionRight;
  int touchesRequired_ = 1;
  unsigned recognized_ = 0;
  gfx::Point start_;
  double startTime_ = 0;
};

}  // namespace ui
