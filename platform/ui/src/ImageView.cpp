/*
 * Shows one image in a view that ignores touches and is not opaque, drawing whatever shown()
 * returns into a rectangle picked by a content mode. Each setter stores its value and marks the
 * view for display. draw asks imageRect, which stretches resizable images over the bounds and
 * otherwise defers to placeContent.
 */
#include "ui/ImageView.h"

#include <algorithm>

#include "gfx/Canvas.h"

namespace ui {

ImageView::ImageView() {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

ImageView::ImageView(const gfx::Rect& frame) : ImageView() { setFrame(frame); }

// The frame starts at the origin with the image's own size, so the view needs no explicit frame.
ImageView::ImageView(gfx::Image image) : ImageView() {
  image_ = std::move(image);
  setFrame({0, 0, image_.size().width, image_.size().height});
}

void ImageView::setImage(gfx::Image image) {
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(gfx::Image image) {
  highlightedImage_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool on) {
  highlighted_ = on;
  setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
  mode_ = mode;
  setNeedsDisplay();
}

// A size with zero or negative width or height yields an empty rect, which also keeps the aspect
// ratios below from dividing by zero.
gfx::Rect ImageView::placeContent(gfx::Size s, const gfx::Rect& b, ContentMode mode) {
  if (s.width <= 0 || s.height <= 0) return {};
  switch (mode) {
    case ContentMode::ScaleToFill:
      return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // Aspect modes scale both sides by one factor. Example: a 100x50 image in 200x200 bounds has
      // sx 2 and sy 4. Fit takes 2, giving 200x100 at y 50. Fill takes 4, giving 400x200 at x
      // -100, past the bounds.
      const double sx = b.width() / s.width, sy = b.height() / s.height;
      const double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      const double w = s.width * k, h = s.height * k;
      return {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
    }
    case ContentMode::Center:
      // When the image is larger than the bounds, the offsets go negative. Nothing here clips the
      // image.
      return {b.x() + (b.width() - s.width) / 2, b.y() + (b.height() - s.height) / 2, s.width, s.height};
    case ContentMode::Top:
      return {b.x() + (b.width() - s.width) / 2, b.y(), s.width, s.height};
    case ContentMode::Bottom:
      return {b.x() + (b.width() - s.width) / 2, b.maxY() - s.height, s.width, s.height};
    case ContentMode::Left:
      return {b.x(), b.y() + (b.height() - s.height) / 2, s.width, s.height};
    case ContentMode::Right:
      return {b.maxX() - s.width, b.y() + (b.height() - s.height) / 2, s.width, s.height};
    case ContentMode::TopLeft:
      return {b.x(), b.y(), s.width, s.height};
  }
  // Reached only for a mode value outside the cases above; it falls back to filling the bounds.
  return b;
}

gfx::Rect ImageView::imageRect() const {
  const gfx::Image& img = shown();
  if (img.isEmpty()) return {};
  // A resizable image stretches to the bounds whatever the mode.
  if (img.isResizable()) return bounds();
  return placeContent(img.size(), bounds(), mode_);
}

// Reports the normal image's size whatever size is proposed, even while the highlighted image is
// shown.
gfx::Size ImageView::sizeThatFits(gfx::Size) const { return image_.isEmpty() ? gfx::Size{0, 0} : image_.size(); }

void ImageView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Image& img = shown();
  if (img.isEmpty()) return;
  canvas.drawImage(img, imageRect());
}

}  // namespace ui
