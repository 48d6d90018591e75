#include "ui/Compositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include "Internal.h"
#include "gfx/Canvas.h"
#include "gfx/ImageContext.h"
#include "ui/View.h"

namespace ui {

namespace {

void drawView(View& view, gfx::Canvas& c, RenderValues values, bool asRoot, const gfx::Transform3D* parentSublayer);

// A plane-to-plane mapping in the row-vector convention: (x, y, 1) * h, then divided by
// the third component.
using Homography = std::array<std::array<double, 3>, 3>;

Homography planeMapping(const gfx::Transform3D& t) {
  const int rows[3] = {0, 1, 3};
  Homography h{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) h[i][j] = t.m[rows[i]][rows[j]];
  return h;
}

Homography multiply(const Homography& a, const Homography& b) {
  Homography r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

std::optional<Homography> invert(const Homography& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::abs(det) < 1e-12) return std::nullopt;
  Homography r;
  r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return r;
}

// The mapped point and its w (negative or zero: behind the eye).
std::pair<gfx::Point, double> map(const Homography& h, gfx::Point p) {
  const double x = p.x * h[0][0] + p.y * h[1][0] + h[2][0];
  const double y = p.x * h[0][1] + p.y * h[1][1] + h[2][1];
  const double w = p.x * h[0][2] + p.y * h[1][2] + h[2][2];
  return {{x / w, y / w}, w};
}

gfx::AffineTransform planeMappingAffine(const Homography& h) {
  return {h[0][0], h[0][1], h[1][0], h[1][1], h[2][0], h[2][1]};
}

bool isAffine(const Homography& h) {
  return std::abs(h[0][2]) < 1e-12 && std::abs(h[1][2]) < 1e-12 && std::abs(h[2][2] - 1) < 1e-12;
}

// The layer's bounds coordinates to its superlayer's, in 3D: anchor, transform, position,
// then the superlayer's sublayer transform (already taken about its centre).
gfx::Transform3D toSuperlayer3D(const LayerState& s, const gfx::Transform3D* parentSublayer) {
  const double ax = s.bounds.x() + s.anchorPoint.x * s.bounds.width();
  const double ay = s.bounds.y() + s.anchorPoint.y * s.bounds.height();
  gfx::Transform3D t = gfx::Transform3D::translation(-ax, -ay, 0)
                           .concat(s.transform)
                           .concat(gfx::Transform3D::translation(s.position.x, s.position.y, 0));
  if (parentSublayer) t = t.concat(*parentSublayer);
  return t;
}

// The index of the last subview whose opaque background fills all of `shown` (in the
// superview's bounds coordinates), so that nothing drawn before it there could be seen; -1 when
// none does. Only plain boxes count: shown whole, untransformed, square-cornered.
int lastCoveringSubview(const std::vector<std::shared_ptr<View>>& subviews, const gfx::Rect& shown,
                        RenderValues values) {
  for (int i = static_cast<int>(subviews.size()) - 1; i >= 0; --i) {
    const Layer& layer = subviews[static_cast<size_t>(i)]->layer();
    const LayerState& model = layer.model();
    // A cheap look at the model first: most subviews are not full-size opaque boxes.
    if (model.hidden || !model.backgroundColor.isOpaque()) continue;
    const LayerState s = values == RenderValues::Presentation ? layer.presentation() : model;
    if (s.hidden || s.opacity < 1 || !s.backgroundColor.isOpaque() || s.cornerRadius > 0 || !s.transform.isIdentity())
      continue;
    if (s.frame().contains(shown)) return i;
  }
  return -1;
}

// What a test of reach asks: where drawing may reach now, or where a layout may yet show things.
enum class Reach { Drawing, Layout };

// True when `view` or one of its sublayers may draw inside `area` (in its superlayer's bounds
// coordinates): false only when its shown bounds and every shown sublayer's lie wholly outside
// it. A layer whose reach cannot be told cheaply (a shadow, drawing outside its bounds, depth,
// a sublayer transform) counts as drawing there. Pages of a ring that wait beside the screen are
// left out this way.
// For Reach::Layout, whether it may be seen there once laid out, as far as the frames set so far
// tell: a label's text reaching past its frame is not counted (a label not laid out yet sits at
// its parent's corner, which may be the screen's edge), and an empty layer counts where its origin
// lies in the area, since its layout may place what it holds there.
bool mayReach(View& view, const gfx::Rect& area, RenderValues values, Reach reach = Reach::Drawing) {
  const Layer& layer = view.layer();
  const bool animated = values == RenderValues::Presentation && layer.hasAnimations();
  const LayerState presented = animated ? layer.presentation() : LayerState{};
  const LayerState& s = animated ? presented : layer.model();
  if (s.hidden || s.opacity <= 0) return false;
  if (!s.transform.isAffine() || !s.sublayerTransform.isIdentity() ||
      (reach == Reach::Drawing && view.drawingOverflowsBounds()) || (s.shadowOpacity > 0 && !s.shadowColor.isClear()))
    return true;
  const auto back = s.toSuperlayer().inverted();
  if (!back) return true;
  // The area in the layer's bounds coordinates (its bounding box, for a turned layer).
  const gfx::Rect local = area.applying(*back);
  if (reach == Reach::Layout && s.bounds.isEmpty() ? local.contains(s.bounds.origin) : s.bounds.intersects(local))
    return true;
  if (s.masksToBounds) return false;
  for (const auto& sub : view.subviews()) {
    if (mayReach(*sub, local, values, reach)) return true;
  }
  return false;
}

// Lays out what may be seen of `view` in `area` (in its superlayer's bounds coordinates), top
// down. A view that is hidden, transparent or wholly outside the area keeps its pending layout,
// with its subviews', for the pass that shows it, and goes into `leftOut` (when given): a panel
// waiting beside the screen is not measured until it comes in.
void layoutShown(View& view, const gfx::Rect& area, RenderValues values, std::unordered_set<const View*>* leftOut) {
  if (!mayReach(view, area, values, Reach::Layout)) {
    if (leftOut) leftOut->insert(&view);
    return;
  }
  view.layoutOwnIfNeeded();
  const Layer& layer = view.layer();
  const bool animated = values == RenderValues::Presentation && layer.hasAnimations();
  const LayerState s = animated ? layer.presentation() : layer.model();
  const auto back = s.toSuperlayer().inverted();
  if (!back || !s.transform.isAffine() || !s.sublayerTransform.isIdentity()) {
    // Where the subviews land cannot be told cheaply: all of them are laid out.
    view.layoutIfNeeded();
    return;
  }
  const gfx::Rect local = area.applying(*back);
  for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) layoutShown(*sub, local, values, leftOut);
}

// The views the layout of the tree being drawn left out: their frames are not set yet, so they
// are not drawn either (a label of a panel beside the screen would show at its parent's corner).
const std::unordered_set<const View*>* gLeftOut = nullptr;

// A box of one colour and nothing else (no subviews, contents, drawing, border or shadow):
// seen through its opacity it is the same colour at that much less alpha, which needs no
// transparency layer of its own.
bool isPlainColourBox(View& view, const LayerState& s) {
  return view.subviews().empty() && s.contents.isEmpty() && !view.drawsContent() &&
         !(s.borderWidth > 0 && !s.borderColor.isClear()) && !(s.shadowOpacity > 0 && !s.shadowColor.isClear());
}

// Everything of a layer but its shadow, in its bounds coordinates: background, contents,
// own drawing and subviews (clipped when it masks), then the border on top. What an opaque
// subview hides wholly (the layer's own background, contents and drawing, and the subviews
// below it) is not drawn.
void drawBody(View& view, gfx::Canvas& c, const LayerState& s, RenderValues values) {
  // A sublayer transform with depth (perspective) reaches each sublayer, which is then drawn
  // flat and mapped through it; a flat one is applied to the canvas.
  const gfx::Rect b = s.bounds;
  const double radius = std::max(0.0, s.cornerRadius);
  c.save();
  if (s.masksToBounds) {
    if (radius > 0)
      c.clipToRoundedRect(b, radius);
    else
      c.clipToRect(b);
  }
  const std::vector<std::shared_ptr<View>> subviews = view.subviews();
  // Where the layer's own drawing and its subviews' start: at the last subview that hides all the
  // canvas can still show here (the clip's box, whole device pixels), on a canvas at full alpha.
  const int covering =
      s.sublayerTransform.isIdentity() && c.alpha() >= 1 ? lastCoveringSubview(subviews, c.clipBounds(), values) : -1;
  if (covering < 0) {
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
  }
  if (!subviews.empty()) {
    const bool sublayerTransformed = !s.sublayerTransform.isIdentity();
    const gfx::Point mid = b.center();
    std::optional<gfx::Transform3D> deep;
    if (sublayerTransformed && !s.sublayerTransform.isAffine())
      deep = gfx::Transform3D::translation(-mid.x, -mid.y, 0)
                 .concat(s.sublayerTransform)
                 .concat(gfx::Transform3D::translation(mid.x, mid.y, 0));
    const bool flat = sublayerTransformed && !deep;
    if (flat) {
      c.save();
      c.translate(mid.x, mid.y);
      c.concat(s.sublayerTransform.affine());
      c.translate(-mid.x, -mid.y);
    }
    // Subviews wholly outside what the canvas can still show are skipped (not where a sublayer
    // transform with depth maps them).
    const std::optional<gfx::Rect> shown = deep ? std::nullopt : std::optional<gfx::Rect>(c.clipBounds());
    for (size_t i = static_cast<size_t>(std::max(covering, 0)); i < subviews.size(); ++i) {
      if (gLeftOut && gLeftOut->count(subviews[i].get())) continue;
      if (shown && !mayReach(*subviews[i], *shown, values)) continue;
      drawView(*subviews[i], c, values, false, deep ? &*deep : nullptr);
    }
    if (flat) c.restore();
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

// Draws a layer whose mapping into its superlayer has perspective: its shadow and body are
// drawn flat into a picture, which is then mapped pixel by pixel (each canvas pixel looks
// up the layer point that lands on it). A layer turned away from the eye is left out when
// it is not double-sided, as is one that reaches behind the eye.
void drawProjected(View& view, gfx::Canvas& c, const LayerState& s, RenderValues values, const Homography& h) {
  const gfx::Rect b = s.bounds;
  if (b.size.isEmpty()) return;
  const gfx::Point corners[4] = {
      {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}};
  gfx::Point shown[4];
  for (int i = 0; i < 4; ++i) {
    auto [p, w] = map(h, corners[i]);
    if (w <= 1e-6) return;
    shown[i] = p;
  }
  double area = 0;
  for (int i = 0; i < 4; ++i) area += shown[i].x * shown[(i + 1) % 4].y - shown[(i + 1) % 4].x * shown[i].y;
  if (!s.doubleSided && area < 0) return;

  const double scale = c.deviceScale();
  gfx::ImageContext picture(b.size, false, scale);
  picture.canvas().translate(-b.x(), -b.y());
  if (s.shadowOpacity > 0 && !s.shadowColor.isClear()) drawShadow(view, picture.canvas(), s, values);
  drawBody(view, picture.canvas(), s, values);
  const gfx::Image image = picture.image();

  // Layer points to canvas points (the canvas's own transform after the mapping).
  const gfx::AffineTransform a = c.transform();
  const Homography toCanvas = multiply(h, Homography{{{a.a, a.b, 0}, {a.c, a.d, 0}, {a.tx, a.ty, 1}}});
  const auto back = invert(toCanvas);
  if (!back) return;
  double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
  for (const auto& p : corners) {
    auto [q, w] = map(toCanvas, p);
    (void)w;
    minX = std::min(minX, q.x), minY = std::min(minY, q.y), maxX = std::max(maxX, q.x), maxY = std::max(maxY, q.y);
  }
  const gfx::Size canvasSize = c.size();
  const int x0 = std::max(0, static_cast<int>(std::floor(minX * scale)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY * scale)));
  const int x1 =
      std::min(static_cast<int>(std::ceil(canvasSize.width * scale)), static_cast<int>(std::ceil(maxX * scale)));
  const int y1 =
      std::min(static_cast<int>(std::ceil(canvasSize.height * scale)), static_cast<int>(std::ceil(maxY * scale)));
  if (x1 <= x0 || y1 <= y0) return;
  const int pw = x1 - x0, ph = y1 - y0;
  std::vector<uint32_t> out(static_cast<size_t>(pw) * ph, 0);
  const int iw = image.pixelWidth(), ih = image.pixelHeight(), stride = image.strideBytes() / 4;
  const uint32_t* src = image.pixels();
  const double is = image.scale();
  auto texel = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= iw || y >= ih) return 0;
    return src[static_cast<size_t>(y) * stride + x];
  };
  for (int j = 0; j < ph; ++j) {
    for (int i = 0; i < pw; ++i) {
      const gfx::Point q{(x0 + i + 0.5) / scale, (y0 + j + 0.5) / scale};
      auto [p, w] = map(*back, q);
      if (w == 0) continue;
      const double u = (p.x - b.x()) * is - 0.5, v = (p.y - b.y()) * is - 0.5;
      if (u < -1 || v < -1 || u > iw || v > ih) continue;
      const int ui = static_cast<int>(std::floor(u)), vi = static_cast<int>(std::floor(v));
      const double fu = u - ui, fv = v - vi;
      const uint32_t t00 = texel(ui, vi), t10 = texel(ui + 1, vi), t01 = texel(ui, vi + 1), t11 = texel(ui + 1, vi + 1);
      uint32_t px = 0;
      for (int ch = 0; ch < 4; ++ch) {
        const int sh = ch * 8;
        const double top = ((t00 >> sh) & 0xff) * (1 - fu) + ((t10 >> sh) & 0xff) * fu;
        const double bottom = ((t01 >> sh) & 0xff) * (1 - fu) + ((t11 >> sh) & 0xff) * fu;
        px |= static_cast<uint32_t>(std::lround(top * (1 - fv) + bottom * fv)) << sh;
      }
      out[static_cast<size_t>(j) * pw + i] = px;
    }
  }
  c.save();
  c.setTransform(gfx::AffineTransform());
  const bool group = s.opacity < 1;
  if (group) c.beginTransparencyLayer();
  c.drawPixels(out.data(), pw, ph, pw * 4, gfx::Rect(x0 / scale, y0 / scale, pw / scale, ph / scale));
  if (group) c.endTransparencyLayer(s.opacity);
  c.restore();
}

void drawView(View& view, gfx::Canvas& c, RenderValues values, bool asRoot, const gfx::Transform3D* parentSublayer) {
  const LayerState s = values == RenderValues::Presentation ? view.layer().presentation() : view.layer().model();
  if (!asRoot && (s.hidden || s.opacity <= 0)) return;
  if (!asRoot) {
    const Homography h = planeMapping(toSuperlayer3D(s, parentSublayer));
    if (!isAffine(h)) {
      drawProjected(view, c, s, values, h);
      return;
    }
  }
  c.save();
  if (asRoot)
    c.translate(-s.bounds.x(), -s.bounds.y());
  else
    c.concat(parentSublayer ? planeMappingAffine(planeMapping(toSuperlayer3D(s, parentSublayer))) : s.toSuperlayer());
  if (s.opacity < 1 && isPlainColourBox(view, s)) {
    LayerState faded = s;
    faded.backgroundColor = s.backgroundColor.withAlpha(s.backgroundColor.a * s.opacity);
    drawBody(view, c, faded, values);
    c.restore();
    return;
  }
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
  std::unordered_set<const View*> leftOut;
  layoutShown(root, canvas.clipBounds(), values, &leftOut);
  const LayerState s = values == RenderValues::Presentation ? root.layer().presentation() : root.layer().model();
  if (s.hidden || s.opacity <= 0 || leftOut.count(&root)) return;
  // A view's drawing may render another tree (a snapshot): each tree keeps its own set.
  const auto* outer = gLeftOut;
  gLeftOut = &leftOut;
  drawView(root, canvas, values, false, nullptr);
  gLeftOut = outer;
}

bool rendersOpaque(View& root, const gfx::Rect& area, RenderValues values) {
  layoutShown(root, area, values, nullptr);
  const LayerState s = values == RenderValues::Presentation ? root.layer().presentation() : root.layer().model();
  if (s.hidden || s.opacity < 1 || !s.transform.isIdentity() || s.cornerRadius > 0 || !s.frame().contains(area))
    return false;
  if (s.backgroundColor.isOpaque()) return true;
  if (!s.sublayerTransform.isIdentity()) return false;
  // The area in the root's bounds coordinates.
  const gfx::Rect shown = area.offsetBy(s.bounds.x() - s.frame().x(), s.bounds.y() - s.frame().y());
  return lastCoveringSubview(root.subviews(), shown, values) >= 0;
}

void renderViewContents(View& view, gfx::Canvas& canvas, RenderValues values) {
  detail::checkMainThread("renderViewContents");
  view.layoutIfNeeded();
  const auto* outer = gLeftOut;
  gLeftOut = nullptr;
  drawView(view, canvas, values, true, nullptr);
  gLeftOut = outer;
}

}  // namespace ui
