#include "ui/Compositor.h"

#include <algorithm>

#include "Internal.h"
#include "gfx/Canvas.h"
#include "ui/View.h"

namespace ui {

namespace {

void drawView(View& view, gfx::Canvas& c, RenderValues values, bool asRoot) {
  const LayerState s = values == RenderValues::Presentation ? view.layer().presentation() : view.layer().model();
  if (!asRoot && (s.hidden || s.opacity <= 0)) return;
  const gfx::Rect b = s.bounds;
  const double radius = std::max(0.0, s.cornerRadius);

  c.save();
  if (asRoot) c.translate(-b.x(), -b.y());
  else c.concat(s.toSuperlayer());

  const bool group = s.opacity < 1;
  if (group) c.beginTransparencyLayer();

  // The shadow follows the layer's shape: its path, else its rounded bounds when the layer
  // paints something there.
  if (s.shadowOpacity > 0 && !s.shadowColor.isClear()) {
    std::optional<gfx::Path> shape = s.shadowPath;
    if (!shape && (!s.backgroundColor.isClear() || !s.contents.isEmpty() || view.drawsContent() ||
                   s.borderWidth > 0))
      shape = gfx::Path::roundedRect(b, radius);
    if (shape) {
      c.drawShadow(*shape, s.shadowColor.withAlpha(s.shadowColor.a * std::min(1.0, s.shadowOpacity)), s.shadowRadius,
                   s.shadowOffset);
    }
  }

  c.save();
  if (s.masksToBounds) {
    if (radius > 0) c.clipToRoundedRect(b, radius);
    else c.clipToRect(b);
  }
  if (!s.backgroundColor.isClear()) {
    c.setFillColor(s.backgroundColor);
    if (radius > 0) c.fillRoundedRect(b, radius);
    else c.fillRect(b);
  }
  if (!s.contents.isEmpty()) c.drawImage(s.contents, b);
  if (view.drawsContent()) {
    c.save();
    c.clipToRect(b);
    view.draw(c, b);
    c.restore();
  }
  if (!view.subviews().empty()) {
    const bool sublayerTransformed = !s.sublayerTransform.isIdentity();
    if (sublayerTransformed) {
      c.save();
      const gfx::Point mid = b.center();
      c.translate(mid.x, mid.y);
      c.concat(s.sublayerTransform.affine());
      c.translate(-mid.x, -mid.y);
    }
    for (auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) drawView(*sub, c, values, false);
    if (sublayerTransformed) c.restore();
  }
  c.restore();

  if (s.borderWidth > 0 && !s.borderColor.isClear()) {
    const double w = s.borderWidth;
    c.setStrokeColor(s.borderColor);
    c.setLineWidth(w);
    gfx::Rect inner = b.insetBy(w / 2, w / 2);
    if (radius > 0) c.strokeRoundedRect(inner, std::max(0.0, radius - w / 2));
    else c.strokeRect(inner);
  }

  if (group) c.endTransparencyLayer(s.opacity);
  c.restore();
}

}  // namespace

void renderTree(View& root, gfx::Canvas& canvas, RenderValues values) {
  detail::checkMainThread("renderTree");
  root.layoutIfNeeded();
  const LayerState s = values == RenderValues::Presentation ? root.layer().presentation() : root.layer().model();
  if (s.hidden || s.opacity <= 0) return;
  drawView(root, canvas, values, false);
}

void renderViewContents(View& view, gfx::Canvas& canvas, RenderValues values) {
  detail::checkMainThread("renderViewContents");
  view.layoutIfNeeded();
  drawView(view, canvas, values, true);
}

}  // namespace ui
