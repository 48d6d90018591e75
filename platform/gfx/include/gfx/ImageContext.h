#pragma once
// An offscreen bitmap to draw into: `size` in points at `scale` pixels per point (ceil of
// size x scale pixels). Transparent at first; an opaque context starts black and gives
// images without alpha. Any thread (text drawing is handed to the main thread).
#include <functional>
#include <memory>

#include "gfx/Canvas.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"

namespace gfx {

class ImageContext {
 public:
  // `scale` <= 0 is taken as 1. `paintedWhole`: the caller paints every pixel opaque, so an
  // opaque context need not start black (it starts cleared, as a transparent one does).
  ImageContext(Size size, bool opaque, double scale, bool paintedWhole = false);
  ~ImageContext();
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;

  Canvas& canvas();
  Size size() const;
  double scale() const;
  bool isOpaque() const;

  // A snapshot of the pixels so far (the context stays usable). Empty when the size is empty.
  Image image() const;
  // The pixels themselves, without a copy: the context is finished (its canvas is gone, and
  // canvas() must not be called again). Empty when the size is empty.
  Image takeImage();

  // Makes ready, on a worker, the memory of a context of `size` at `scale` that is about to be
  // drawn (a window's first frame): where a fresh buffer costs a page fault for each part its
  // first drawing touches, the context made next then finds it mapped. Does nothing for small
  // sizes or when such a buffer is ready already.
  static void prepareBuffer(Size size, double scale);

  // Draws with `draw` into a new context and returns its image.
  static Image render(Size size, bool opaque, double scale, const std::function<void(Canvas&)>& draw);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
