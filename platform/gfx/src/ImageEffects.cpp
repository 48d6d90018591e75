/*
 * Blurs an image's pixels and optionally tints it and changes its saturation. applyBlurEffect
 * copies the pixels into a packed buffer and runs three rounds of a horizontal and a vertical box
 * pass, which together come close to a Gaussian. It then applies saturate to the premultiplied
 * result and redraws it through ImageContext at the source's size and scale, with the tint filled
 * on top.
 */
#include "gfx/ImageEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/Canvas.h"
#include "gfx/ImageContext.h"

namespace gfx {

namespace {

// One box pass of width 2 * half + 1 along rows (step 1) or columns (step = width), edges
// repeated. `src` and `dst` hold width x height premultiplied pixels.
void boxPass(const std::vector<uint32_t>& src, std::vector<uint32_t>& dst, int width, int height, int half,
             bool horizontal) {
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  const size_t step = horizontal ? 1 : static_cast<size_t>(width);
  const int window = 2 * half + 1;
  for (int line = 0; line < lines; ++line) {
    const size_t start = horizontal ? static_cast<size_t>(line) * width : static_cast<size_t>(line);
    // Indices outside the line are clamped, so the edge pixel repeats: with half 2, at(-2) and
    // at(-1) both read pixel 0.
    auto at = [&](int i) { return src[start + static_cast<size_t>(std::clamp(i, 0, length - 1)) * step]; };
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int i = -half; i <= half; ++i) {
      const uint32_t p = at(i);
      for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xff;
    }
    for (int i = 0; i < length; ++i) {
      uint32_t out = 0;
      // The average is rounded: a window of 5 with a channel sum of 12 gives (12 + 2) / 5 = 2.
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + window / 2) / window) << (c * 8);
      dst[start + static_cast<size_t>(i) * step] = out;
      // The window slides by adding the pixel that enters and dropping the one that leaves, so a
      // step costs the same for any half. The unsigned subtraction may wrap, but the running sum
      // comes out right because the true sum is never negative.
      const uint32_t add = at(i + half + 1), drop = at(i - half);
      for (int c = 0; c < 4; ++c) sum[c] += ((add >> (c * 8)) & 0xff) - ((drop >> (c * 8)) & 0xff);
    }
  }
}

// The saturation matrix of the usual luminance weights, applied to premultiplied pixels
// (it is linear, so the alpha factor passes through); results are kept within the alpha.
void saturate(std::vector<uint32_t>& px, double s) {
  // The weights add up to one, so a grey pixel keeps its value under any s.
  constexpr double lr = 0.2126, lg = 0.7152, lb = 0.0722;
  for (auto& p : px) {
    const double a = (p >> 24) & 0xff, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    const double grey = lr * r + lg * g + lb * b;
    // The mix is clamped to 0..a so that a premultiplied channel never exceeds its alpha when s >
    // 1 pushes it away from grey.
    auto mix = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(grey + (v - grey) * s, 0.0, a))); };
    p = (static_cast<uint32_t>(a) << 24) | (mix(r) << 16) | (mix(g) << 8) | mix(b);
  }
}

}  // namespace

BlurEffect BlurEffect::light() { return {30, Color(1, 1, 1, 0.3), 1.8}; }

BlurEffect BlurEffect::dark() { return {20, Color(0.11, 0.11, 0.11, 0.73), 1.8}; }

Image applyBlurEffect(const Image& image, const BlurEffect& effect) {
  if (image.isEmpty()) return {};
  const int w = image.pixelWidth(), h = image.pixelHeight();
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(image.pixels()) +
                                                        static_cast<size_t>(y) * image.strideBytes());
    std::copy(row, row + w, px.begin() + static_cast<size_t>(y) * w);
  }
  // The radius is in points, so 30 at scale 2 becomes 60 pixels.
  const double radiusPx = effect.radius * image.scale();
  if (radiusPx > 0.1) {
    // Three box passes of this width come close to a Gaussian of the radius.
    int d = static_cast<int>(std::floor(radiusPx * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    // For 60 pixels d = floor(112.8 + 0.5) = 113, so half is 56. An even d such as 56 gives a
    // window of 57, because boxPass always uses 2 * half + 1.
    d = std::max(d, 1);
    const int half = d / 2;
    std::vector<uint32_t> tmp(px.size());
    // Each round goes from px to tmp and back again, so px holds the result after every round.
    for (int pass = 0; pass < 3; ++pass) {
      boxPass(px, tmp, w, h, half, true);
      boxPass(tmp, px, w, h, half, false);
    }
  }
  if (std::abs(effect.saturation - 1) > 1e-6) saturate(px, effect.saturation);
  // The stride is w * 4 because px is packed without row padding.
  Image blurred = Image::fromPixels(px.data(), w, h, w * 4, image.scale());
  const bool opaque = image.isOpaque();
  return ImageContext::render(image.size(), opaque, image.scale(), [&](Canvas& c) {
    c.drawImage(blurred, Rect(0, 0, image.size().width, image.size().height));
    if (effect.tint && effect.tint->a > 0) {
      c.setFillColor(*effect.tint);
      c.fillRect(Rect(0, 0, image.size().width, image.size().height));
    }
  });
}

}  // namespace gfx
