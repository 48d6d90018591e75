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

ImageContext::ImageContext(Size size, bool opaque, double scale) : impl_(std::make_unique<Impl>()) {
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
  cairo_t* cr = impl_->canvas->target().cr;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, opaque ? 1 : 0);
  cairo_paint(cr);
  cairo_restore(cr);
  if (w == 0 || h == 0) impl_->size = Size(0, 0);
}

ImageContext::~ImageContext() = default;

Canvas& ImageContext::canvas() { return *impl_->canvas; }
Size ImageContext::size() const { return impl_->size; }
double ImageContext::scale() const { return impl_->scale; }
bool ImageContext::isOpaque() const { return impl_->opaque; }

Image ImageContext::image() const {
  if (impl_->size.isEmpty()) return {};
  auto storage = ImageStorage::copyOf(impl_->canvas->target().surface, impl_->opaque);
  if (!storage) {
    base::logError("ImageContext: cannot copy pixels");
    return {};
  }
  return Image(std::move(storage), impl_->scale);
}

Image ImageContext::render(Size size, bool opaque, double scale, const std::function<void(Canvas&)>& draw) {
  ImageContext ctx(size, opaque, scale);
  if (draw) draw(ctx.canvas());
  return ctx.image();
}

}  // namespace gfx
