#pragma once
// The progress slider of a plain-text book's menu.
#include <memory>

#include "ui/View.h"

// What the progress slider tells the reading screen.
class JWPercentViewDelegate {
 public:
  virtual ~JWPercentViewDelegate() = default;
};

class JWPercentView : public ui::View {
 public:
  JWPercentView(const gfx::Rect& frame, double percent) : ui::View(frame), percent_(percent) {}
  void setDelegate(std::weak_ptr<JWPercentViewDelegate> delegate) { delegate_ = std::move(delegate); }
  double percent() const { return percent_; }
  void setPercent(double percent) { percent_ = percent; }

 private:
  std::weak_ptr<JWPercentViewDelegate> delegate_;
  double percent_ = 0;
};
