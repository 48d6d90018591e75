#pragma once
// The device screen: its size in points and its scale (pixels per point). A phone of
// 375 x 667 points at scale 2 unless a host or test chooses another. Main thread only.
#include "gfx/Geometry.h"

namespace ui {

class Screen {
 public:
  static Screen& main();
  gfx::Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  gfx::Size size() const { return size_; }
  double scale() const { return scale_; }
  // Hosts and tests pick the screen before making windows.
  void configure(gfx::Size size, double scale);
  // Back to 375 x 667 @2.
  void reset();

 private:
  gfx::Size size_{375, 667};
  double scale_ = 2;
};

}  // namespace ui
