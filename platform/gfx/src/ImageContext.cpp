#include "gfx/ImageContext.h"

#include <cmath>

#include "Internal.h"
#include "base/Log.h"

namespace gfx {

struct ImageContext::Impl {
  Size size;
  double scale = 1;
  bool opaque = false;
  std::unique_ptr<Canvas> canvas;
};

ImageContext::ImageContext(Size size, bool opaque, double scale, bool paintedWhole) : impl_(std::make_unique<Impl>()) {
  if (!(scale > 0)) scale = 1;
  if (!(size.width > 0)) size.width = 0;
  if (!(size.height > 0)) size.height = 0;
  impl_->size = size;
  impl_->scale = scale;
  impl_->opaque = opaque;
  // Pixel size rounds up; a tiny epsilon keeps 375 x 2 at 750 despite floating error.
  int w = static_cast<int>(std::ceil(size.width * scale - 1e-6));
  int h = static_cast<int>(std::ceil(size.height * scale - 1e-6));
  if (w > 32767 || h > 32767) {
    base::logError("ImageContext: size too large");
    w = h = 0;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
  impl_->canvas = std::make_unique<Canvas>(std::make_unique<CanvasTarget>(s, scale, size));
  // A new image surface is cleared to transparent black already: only an opaque one is painted,
  // unless its every pixel is to be painted anyway.
  if (opaque && !paintedWhole) {
    cairo_t* cr = impl_->canvas->target().cr;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  if (w == 0 || h == 0) impl_->size = Size(0, 0);
}

ImageContext::~ImageContext() = default;

Canvas& ImageContext::canvas() { return *impl_->canvas; }
Size ImageContext::size() const { return impl_->size; }
double ImageContext::scale() const { return impl_->scale; }
bool ImageContext::isOpaque() const { return impl_->opaque; }

Image ImageContext::image() const {
  if (impl_->size.isEmpty() || !impl_->canvas) return {};
  auto storage = ImageStorage::copyOf(impl_->canvas->target().surface, impl_->opaque);
  if (!storage) {
    base::logError("ImageContext: cannot copy pixels");
    return {};
  }
  return Image(std::move(storage), impl_->scale);
}

Image ImageContext::takeImage() {
  if (!impl_->canvas) return {};
  cairo_surface_t* surface = cairo_surface_reference(impl_->canvas->target().surface);
  impl_->canvas.reset();
  if (impl_->size.isEmpty() || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_surface_flush(surface);
  if (impl_->opaque) {
    // What was drawn with other operators than "over" may have left alpha below one.
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    }
    cairo_surface_mark_dirty(surface);
  }
  auto storage = std::make_shared<ImageStorage>(surface);
  storage->opaque = impl_->opaque;
  return Image(std::move(storage), impl_->scale);
}

Image ImageContext::render(Size size, bool opaque, double scale, const std::function<void(Canvas&)>& draw) {
  ImageContext ctx(size, opaque, scale);
  if (draw) draw(ctx.canvas());
  return ctx.takeImage();
}

}  // namespace gfx
