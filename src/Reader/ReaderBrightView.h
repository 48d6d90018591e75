#pragma once
// The dimming overlay of the reading screen: black, over the whole key window, taking no touches; its alpha is (100 -
// p) x 0.7 / 100 for a brightness of p percent.
#include <cstdint>
#include <memory>

#include "ui/View.h"

class ReaderBrightView : public ui::View {
 public:
  explicit ReaderBrightView(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::black());
    setAlpha(alphaValue_);
  }
  void setCurBlightPercent(int64_t percent) {
    alphaValue_ = static_cast<double>(100 - percent) * 0.7 / 100;
    setAlpha(alphaValue_);
    setNeedsLayout();
  }
  int64_t getCurBlightPercent() const { return static_cast<int64_t>((0.7 - alphaValue_) * 100 / 0.7); }
  double alphaValue() const { return alphaValue_; }

 private:
  double alphaValue_ = 0.28;
};
