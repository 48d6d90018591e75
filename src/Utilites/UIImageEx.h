#pragma once
// Loading images by name for the screen class, and small image transforms.
#include <string>

#include "gfx/Color.h"
#include "gfx/Image.h"

namespace ui {
class View;
}

class UIImageEx {
 public:
  // The named image of the bundle: a name ending in ".png" is used as is; otherwise
  // "<name>@3x.png" on screen class 7 when the bundle has it, else "<name>@2x.png".
  // Read from the file at every call. Empty image (and one log line) when missing.
  static gfx::Image imageNamed(const std::string& name);
  // On a screen of scale 2 the "@2x" file beside `path` when it exists, else `path`.
  static gfx::Image initWithContentsOfResolutionIndependentFile(const std::string& path);
  // The image drawn into a context of `size` points at scale 1; empty when none results.
  static gfx::Image imageByScalingToSize(const gfx::Image& image, gfx::Size size);
  // 1 x 1 point of `color`, not opaque, at the screen's scale.
  static gfx::Image imageWithColor(const gfx::Color& color);
  // A snapshot of the view's layer: an opaque context of its bounds at the screen scale.
  static gfx::Image imageFromView(ui::View& view);
};
