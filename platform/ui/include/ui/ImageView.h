#pragma once
// A view that shows an image by a content mode; a highlighted image replaces it while
// highlighted. Aspect fill draws beyond the bounds unless clipsToBounds is on (as views do).
// Main thread only.
#include "gfx/Image.h"
#include "ui/View.h"

namespace ui {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center, Top, Bottom, Left, Right, TopLeft };

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const gfx::Rect& frame);
  explicit ImageView(gfx::Image image);

  const gfx::Image& image() const { return image_; }
  void setImage(gfx::Image image);
  const gfx::Image& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(gfx::Image image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);
  ContentMode contentMode() const { return mode_; }
  void setContentMode(ContentMode mode);

  // Where the image is drawn in bounds coordinates for the current mode (empty: none).
  gfx::Rect imageRect() const;
  // The image's size in points.
  gfx::Size sizeThatFits(gfx::Size size) const override;
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
  bool drawsContent() const override { return true; }

  // The rectangle `content` takes in `bounds` under `mode`.
  static gfx::Rect placeContent(gfx::Size content, const gfx::Rect& bounds, ContentMode mode);

 private:
  const gfx::Image& shown() const { return highlighted_ && !highlightedImage_.isEmpty() ? highlightedImage_ : image_; }
  gfx::Image image_;
  gfx::Image highlightedImage_;
  ContentMode mode_ = ContentMode::ScaleToFill;
  bool highlighted_ = false;
};

}  // namespace ui
