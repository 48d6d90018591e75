#pragma once
// Frosted-glass effects of an image: a blur (three box passes, close to a Gaussian), a
// saturation change and a tint laid over the result, drawn with the canvas. The light and
// dark effects are the usual settings of panels laid over content. Any thread.
#include <optional>

#include "gfx/Color.h"
#include "gfx/Image.h"

namespace gfx {

struct BlurEffect {
  // Points; 0 or less: no blur.
  double radius = 0;
  // Laid over the blurred picture at its own alpha; none when empty.
  std::optional<Color> tint;
  // 1 keeps the colours; above 1 makes them stronger, 0 grey.
  double saturation = 1;

  // Radius 30, white at alpha 0.3, saturation 1.8.
  static BlurEffect light();
  // Radius 20, grey 0.11 at alpha 0.73, saturation 1.8.
  static BlurEffect dark();
};

// The image blurred, saturated and tinted as `effect` says, at the image's size and scale
// (opaque images stay opaque). An empty image gives an empty image.
Image applyBlurEffect(const Image& image, const BlurEffect& effect);

}  // namespace gfx
