/*
 * Holds the single main screen's size and scale, set from the main thread; reset restores 375×667
 * at scale 2.
 */
#include "ui/Screen.h"

#include "Internal.h"

namespace ui {

Screen& Screen::main() {
  static Screen screen;
  return screen;
}

void Screen::configure(gfx::Size size, double scale) {
  detail::checkMainThread("Screen::configure");
  size_ = size;
  // A non-positive scale falls back to 1.
  scale_ = scale > 0 ? scale : 1;
}

void Screen::reset() {
  size_ = {375, 667};
  scale_ = 2;
}

}  // namespace ui
