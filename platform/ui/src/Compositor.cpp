#include "ui/Compositor.h"

#include <algorithm>

#include "Internal.h"
#include "gfx/Canvas.h"
#include "gfx/ImageContext.h"
#include "ui/View.h"

namespace ui {

namespace {

void drawView(View& view, gfx::Canvas& c, RenderValues values, bool asRoot);

// Everything of a layer but its shadow, in its bounds coordinates: background, contents,
// own drawing and subviews (clipped when it masks), then the border on top.
void drawBody(View& view, gfx::Canvas& c, const LayerState& s, RenderValues values) {
  const gfx::Rect b = s.bounds;
  const double radius = std::max(0.0, s.cornerRadius);
  c.save();
  if (s.masksToBounds) {
    if (radius > 0)
      c.clipToRoundedRect(b, radius);
    else
      c.clipToRect(b);
  }
  if (!s.backgroundColor.isClear()) {
    c.setFillColor(s.backgroundColor);
    if (radius > 0)
      c.fillRoundedRect(b, radius);
    else
      c.fillRect(b);
  }
  if (!s.contents.isEmpty()) c.drawImage(s.contents, b);
  // Every view is asked to draw (the default draws nothing), clipped to its bounds unless
  // its drawing may overflow them.
  c.save();
  if (!view.drawingOverflowsBounds()) c.clipToRect(b);
  view.draw(c, b);
  c.restore();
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
    if (radius > 0)
      c.strokeRoundedRect(inner, std::max(0.0, radius - w / 2));
    else
      c.strokeRect(inner);
  }
}

// The shadow takes the layer's shape: its shadow path; for a plain box its rounded bounds;
// otherwise the alpha of everything it draws inside its bounds.
void drawShadow(View& view, gfx::Canvas& c, const LayerState& s, RenderValues values) {
  const gfx::Color color = s.shadowColor.withAlpha(s.shadowColor.a * std::min(1.0, s.shadowOpacity));
  const gfx::Rect b = s.bounds;
  if (s.shadowPath) {
    c.drawShadow(*s.shadowPath, color, s.shadowRadius, s.shadowOffset);
    return;
  }
  const bool plainBox = view.subviews().empty() && s.contents.isEmpty() && !view.drawsContent();
  if (plainBox) {
    if (!s.backgroundColor.isClear() || s.borderWidth > 0)
      c.drawShadow(gfx::Path::roundedRect(b, std::max(0.0, s.cornerRadius)), color, s.shadowRadius, s.shadowOffset);
    return;
  }
  if (b.size.isEmpty()) return;
  gfx::ImageContext shape(b.size, false, c.deviceScale());
  shape.canvas().translate(-b.x(), -b.y());
  drawBody(view, shape.canvas(), s, values);
  c.drawShadow(shape.image(), b, color, s.shadowRadius, s.shadowOffset);
}

void drawView(View& view, gfx::Canvas& c, RenderValues values, bool asRoot) {
  const LayerState s = values == RenderValues::Presentation ? view.layer().presentation() : view.layer().model();
  if (!asRoot && (s.hidden || s.opacity <= 0)) return;
  c.save();
  if (asRoot)
    c.translate(-s.bounds.x(), -s.bounds.y());
  else
    c.concat(s.toSuperlayer());
  const bool group = s.opacity < 1;
  if (group) c.beginTransparencyLayer();
  if (s.shadowOpacity > 0 && !s.shadowColor.isClear()) drawShadow(view, c, s, values);
  drawBody(view, c, s, values);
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
