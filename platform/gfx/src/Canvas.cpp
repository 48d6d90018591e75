/*
 * Implements Canvas on cairo. Each Canvas owns a CanvasTarget: a surface plus a cairo context
 * pre-scaled by the device scale, so all user coordinates are points. Colours, alpha, text mode
 * and blend mode live in a stack of State kept in step with cairo's own save stack. save, restore
 * and transparency layers push and pop both stacks together. Each fill, stroke, image paint and
 * glyph draw reads the top State just before drawing. Text is laid out with TextBlock inside
 * runOnMain, and single characters reuse cached shaped glyphs. Shadows are drawn into an A8 mask
 * in device space, blurred by box passes, then painted through.
 */
#include "Libraries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "Internal.h"
#include "TextLayout.h"
#include "base/Log.h"

namespace gfx {

// ---------------------------------------------------------------- CanvasTarget

CanvasTarget::CanvasTarget(cairo_surface_t* s, double sc, Size sz) : surface(s), scale(sc > 0 ? sc : 1), size(sz) {
  // A scale at or below 0 was already replaced by 1 in the initializer, so the scale set next is
  // never singular.
  cr = cairo_create(surface);
  // User units become points from here on: at scale 2 the point (10, 5) lands on pixel (20, 10).
  cairo_scale(cr, scale, scale);
}

// The context goes first, then the surface; both pointers are owned by this target.
CanvasTarget::~CanvasTarget() {
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
}

// ---------------------------------------------------------------- Canvas

namespace {

// Drawing state that cairo does not hold. A copy is pushed by Canvas::save, and alpha multiplies
// every colour and image paint.
struct State {
  Color fill = Color::black();
  Color stroke = Color::black();
  double alpha = 1;
  TextDrawingMode textMode = TextDrawingMode::Fill;
  BlendMode blend = BlendMode::Normal;
};

// Replaces cairo's current path with `p`; without cairo_new_path a path left over from an earlier
// call would be drawn with it. Path stores only these four ops, so arcs arrive here as curves.
void addPath(cairo_t* cr, const Path& p) {
  cairo_new_path(cr);
  for (const auto& e : p.elements()) {
    switch (e.op) {
      case Path::Op::Move:
        cairo_move_to(cr, e.p[0].x, e.p[0].y);
        break;
      case Path::Op::Line:
        cairo_line_to(cr, e.p[0].x, e.p[0].y);
        break;
      case Path::Op::Curve:
        cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
        break;
      case Path::Op::Close:
        cairo_close_path(cr);
        break;
    }
  }
}

// Cairo's xx, yx, xy, yy, x0, y0 correspond to a, b, c, d, tx, ty, the same order toCairo passes
// to cairo_matrix_init.
AffineTransform fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }
cairo_matrix_t toCairo(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  return m;
}

// Normal, and any value not listed, composites with OVER.
cairo_operator_t cairoOperator(BlendMode b) {
  switch (b) {
    case BlendMode::Copy:
      return CAIRO_OPERATOR_SOURCE;
    case BlendMode::Clear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Normal:
      break;
  }
  return CAIRO_OPERATOR_OVER;
}

// Three box blurs in a row approximate a Gaussian; `radius` in pixels.
void blurA8(unsigned char* data, int w, int h, int stride, int radius) {
  // A radius under one pixel leaves the mask unchanged.
  if (radius < 1) return;
  // Sized to the longer side, so one scratch line serves both rows and columns.
  std::vector<unsigned char> tmp(std::max(w, h));
  for (int pass = 0; pass < 3; ++pass) {
    // Every pass uses half the radius, at least 1: radius 6 gives r = 3 and a 7-pixel window in
    // each of the three passes.
    int r = std::max(1, radius / 2);
    int win = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
      unsigned char* row = data + static_cast<size_t>(y) * stride;
      int sum = 0;
      // Seeds the window for x = 0. Indices past either end are clamped, so edge pixels count
      // repeatedly, as if the row were padded with them.
      for (int x = -r; x <= r; ++x) sum += row[std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        tmp[x] = static_cast<unsigned char>(sum / win);
        // Slides the window one step by adding the pixel entering at x + r + 1 and dropping the
        // one leaving at x - r. With w = 5 and r = 1, the sum starts as row[0] + row[0] + row[1],
        // then becomes row[0] + row[1] + row[2] for x = 1.
        sum += row[std::min(x + r + 1, w - 1)] - row[std::max(x - r, 0)];
      }
      // Results are written back only after the whole row, because later windows still need the
      // original values.
      std::memcpy(row, tmp.data(), w);
    }
    // The same sliding window runs down each column, stepping by `stride`.
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int y = -r; y <= r; ++y) sum += data[static_cast<size_t>(std::clamp(y, 0, h - 1)) * stride + x];
      for (int y = 0; y < h; ++y) {
        tmp[y] = static_cast<unsigned char>(sum / win);
        sum += data[static_cast<size_t>(std::min(y + r + 1, h - 1)) * stride + x] -
               data[static_cast<size_t>(std::max(y - r, 0)) * stride + x];
      }
      for (int y = 0; y < h; ++y) data[static_cast<size_t>(y) * stride + x] = tmp[y];
    }
  }
}

}  // namespace

namespace {

// Shaped glyphs of single characters, per font, for drawCharacter: the reader draws every
// character on its own, so it skips laying out a one-character text each time. Main thread.
struct CharGlyphs {
  // Owns a font reference and a glyph string copy, both released in ~CharGlyphs. `x` is the run's
  // start, in points from the character's origin.
  struct Run {
    PangoFont* font = nullptr;
    PangoGlyphString* glyphs = nullptr;
    double x = 0;
  };
  std::vector<Run> runs;
  // Distance in points from the top of the character to its baseline; drawCharacter adds it to the
  // y of `at`.
  double baseline = 0;
  ~CharGlyphs() {
    for (auto& r : runs) {
      if (r.font) g_object_unref(r.font);
      if (r.glyphs) pango_glyph_string_free(r.glyphs);
    }
  }
};

// Shared static cache with no locking, so it is reached only from drawCharacter inside runOnMain.
// It is emptied whole when the font generation changes or when more than 50000 characters are
// cached across all fonts.
std::shared_ptr<CharGlyphs> glyphsOf(const Font& font, char32_t ch) {
  struct Cache {
    uint64_t generation = 0;
    size_t count = 0;
    std::unordered_map<std::string, std::unordered_map<char32_t, std::shared_ptr<CharGlyphs>>> byFont;
  };
  static Cache cache;
  if (cache.generation != fonts::generation() || cache.count > 50000) {
    cache.byFont.clear();
    cache.count = 0;
    cache.generation = fonts::generation();
  }
  // On a miss this creates an empty slot, which is filled at the end.
  auto& slot = cache.byFont[font.data()->key][ch];
  if (slot) return slot;
  auto g = std::make_shared<CharGlyphs>();
  double x = 0;
  // Takes its own font reference and glyph copy, because the shaping or layout that produced them
  // is freed afterwards. Runs sit one after another: each starts where the previous run's width
  // ended, converted from Pango units to points.
  auto add = [&](PangoFont* runFont, const PangoGlyphString& glyphs) {
    CharGlyphs::Run r;
    r.font = PANGO_FONT(g_object_ref(runFont));
    r.glyphs = pango_glyph_string_copy(const_cast<PangoGlyphString*>(&glyphs));
    r.x = x;
    x += pango_glyph_string_get_width(r.glyphs) / double(PANGO_SCALE);
    g->runs.push_back(r);
  };
  if (ch != '\t') {
    // Itemized and shaped as a layout of the character alone does it, without making the layout:
    // its baseline is the line's ascent, that of the tallest run. A tab keeps the layout, which
    // puts it at a tab stop.
    PangoAttrList* attrs = fonts::newCharacterAttributes(*font.data());
    PangoGlyphString* glyphs = pango_glyph_string_new();
    int ascent = 0;
    // Called once per shaped item. A logical rect's y is negative above the baseline, so
    // -logical.y is that run's ascent, and the largest ascent is kept.
    fonts::shapeAlone(ch, attrs, glyphs, [&](const PangoItem& item, const PangoGlyphString& shaped) {
      add(item.analysis.font, shaped);
      PangoRectangle logical;
      pango_glyph_string_extents(g->runs.back().glyphs, item.analysis.font, nullptr, &logical);
      ascent = std::max(ascent, -logical.y);
    });
    // Only the scratch glyph string and the attribute list are released here; each run keeps the
    // copy made in `add`.
    pango_glyph_string_free(glyphs);
    pango_attr_list_unref(attrs);
    g->baseline = ascent / double(PANGO_SCALE);
  } else {
    // The tab is laid out as one clipped line, and the glyph runs of its first line are copied.
    TextStyle style;
    style.lineBreakMode = LineBreakMode::Clip;
    TextBlock block(font, utf8Of(ch), 0, 0, style);
    g->baseline = pango_layout_get_baseline(block.layout()) / double(PANGO_SCALE);
    PangoLayoutLine* line = pango_layout_get_line_readonly(block.layout(), 0);
    for (GSList* l = line ? line->runs : nullptr; l; l = l->next) {
      auto* run = static_cast<PangoGlyphItem*>(l->data);
      add(run->item->analysis.font, *run->glyphs);
    }
  }
  // `count` counts characters across all fonts, which the 50000 limit checks.
  slot = g;
  ++cache.count;
  return g;
}

}  // namespace

// `states` starts with one default State and restore never pops below it. `groups` counts
// transparency layers still open.
struct Canvas::Impl {
  std::unique_ptr<CanvasTarget> target;
  std::vector<State> states{State{}};
  int groups = 0;

  cairo_t* cr() const { return target->cr; }
  State& st() { return states.back(); }

  // Alpha multiplies the colour's own alpha. The operator is set along with every source, so a
  // blend mode change takes effect at the next draw.
  void setSource(const Color& c) {
    cairo_set_source_rgba(cr(), c.r, c.g, c.b, c.a * st().alpha);
    cairo_set_operator(cr(), cairoOperator(st().blend));
  }
  void fillCurrent(FillRule rule = FillRule::NonZero) {
    setSource(st().fill);
    cairo_set_fill_rule(cr(), rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr());
  }
  void strokeCurrent() {
    setSource(st().stroke);
    cairo_stroke(cr());
  }
  // cairo_fill_preserve keeps the path so that the stroke follows the same outline, drawn on top
  // of the fill.
  void fillStrokeCurrent(FillRule rule) {
    setSource(st().fill);
    cairo_set_fill_rule(cr(), rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill_preserve(cr());
    strokeCurrent();
  }

  // Paints the pixels (sx, sy, sw, sh) of `img` into the user rect `dst`. A part of the image
  // is copied out first, so smooth filtering never reaches into the neighbouring pixels.
  void paintImagePart(const ImageStorage& img, int sx, int sy, int sw, int sh, const Rect& dst, bool crisp) {
    // An empty source or destination draws nothing; this also keeps paintSurface from dividing by
    // a zero width or height.
    if (sw <= 0 || sh <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    cairo_surface_t* src = img.surface();
    // Any sub-rectangle of the image takes the copy path; the whole image is painted from its own
    // surface.
    bool part = sx != 0 || sy != 0 || sw != img.width || sh != img.height;
    if (part) {
      src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
      unsigned char* out = cairo_image_surface_get_data(src);
      int stride = cairo_image_surface_get_stride(src);
      for (int y = 0; y < sh; ++y)
        std::memcpy(out + static_cast<size_t>(y) * stride, img.row(sy + y) + sx, static_cast<size_t>(sw) * 4);
      // Tells cairo that the pixel data was written directly, before it is read as a source.
      cairo_surface_mark_dirty(src);
    }
    paintSurface(src, sw, sh, dst, crisp);
    if (part) cairo_surface_destroy(src);
  }

  // Paints the whole of `src` (sw x sh pixels) into the user rect `dst`.
  void paintSurface(cairo_surface_t* src, int sw, int sh, const Rect& dst, bool crisp) {
    cairo_t* c = cr();
    cairo_save(c);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(src);
    cairo_matrix_t m;
    // user (dst) -> pattern (pixels)
    cairo_matrix_init_scale(&m, sw / dst.width(), sh / dst.height());
    cairo_matrix_translate(&m, -dst.x(), -dst.y());
    cairo_pattern_set_matrix(pat, &m);
    // PAD repeats the edge pixels, so filtering at the rectangle's border does not fade to
    // transparent.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_GOOD);
    cairo_set_source(c, pat);
    cairo_set_operator(c, cairoOperator(st().blend));
    // Crisp painting turns off antialiasing of the clip edge, so neighbouring cells meet without a
    // seam. cairo_restore brings the previous setting back.
    if (crisp) cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(c);
    cairo_rectangle(c, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(c);
    // The clip limits the paint to dst, and the state alpha fades the whole image.
    cairo_paint_with_alpha(c, st().alpha);
    cairo_restore(c);
    cairo_pattern_destroy(pat);
  }

  // The clip is applied only when a rect is given and the block reports that it needs one. Its
  // height is the block's used height, not below 0, rather than the rect's height.
  void showBlock(TextBlock& block, double x, double y, const Rect* clip) {
    cairo_t* c = cr();
    cairo_save(c);
    if (clip && block.needsClip()) {
      Size used = block.usedSize();
      cairo_rectangle(c, clip->x(), clip->y(), clip->width(), std::max(used.height, 0.0));
      cairo_clip(c);
    }
    // The block's xOffset moves the origin horizontally within the line box.
    cairo_move_to(c, x + block.xOffset(), y);
    TextDrawingMode mode = st().textMode;
    if (mode == TextDrawingMode::Fill) {
      setSource(st().fill);
      pango_cairo_show_layout(c, block.layout());
    } else {
      // cairo_new_path clears the current point too, so the move is repeated before the layout is
      // added as a path.
      cairo_new_path(c);
      cairo_move_to(c, x + block.xOffset(), y);
      pango_cairo_layout_path(c, block.layout());
      if (mode == TextDrawingMode::Stroke) {
        strokeCurrent();
      } else {
        fillStrokeCurrent(FillRule::NonZero);
      }
    }
    cairo_restore(c);
  }
};

// Sets the line defaults every canvas starts with: width 1, miter joins with limit 10, butt caps,
// and the shared font render options.
Canvas::Canvas(std::unique_ptr<CanvasTarget> target) : impl_(std::make_unique<Impl>()) {
  impl_->target = std::move(target);
  cairo_t* c = impl_->cr();
  cairo_set_line_width(c, 1);
  cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
  cairo_set_miter_limit(c, 10);
  cairo_set_font_options(c, fonts::renderOptions());
}

Canvas::~Canvas() = default;

// Wraps the caller's buffer without copying, so it must outlive the canvas. The size is in points:
// 300 x 150 pixels at scale 2 give 150 x 75.
std::unique_ptr<Canvas> Canvas::forPixels(uint32_t* pixels, int w, int h, int strideBytes, double scale) {
  if (!pixels || w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                           CAIRO_FORMAT_ARGB32, w, h, strideBytes);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    base::logError("Canvas: bad pixel buffer");
    cairo_surface_destroy(s);
    return nullptr;
  }
  if (scale <= 0) scale = 1;
  return std::make_unique<Canvas>(std::make_unique<CanvasTarget>(s, scale, Size(w / scale, h / scale)));
}

double Canvas::deviceScale() const { return impl_->target->scale; }
Size Canvas::size() const { return impl_->target->size; }
CanvasTarget& Canvas::target() { return *impl_->target; }

// Cairo's state and the State copy are pushed together, so a restore pops matching pairs.
void Canvas::save() {
  cairo_save(impl_->cr());
  impl_->states.push_back(impl_->st());
}

// A restore without a matching save only logs, leaving both stacks as they are.
void Canvas::restore() {
  if (impl_->states.size() <= 1) {
    base::logError("Canvas: restore without save");
    return;
  }
  impl_->states.pop_back();
  cairo_restore(impl_->cr());
}

// 0 when nothing is saved. Each open transparency layer also counts one, since
// beginTransparencyLayer calls save.
int Canvas::saveDepth() const { return static_cast<int>(impl_->states.size()) - 1; }

void Canvas::translate(double tx, double ty) { cairo_translate(impl_->cr(), tx, ty); }
void Canvas::scale(double sx, double sy) {
  if (sx == 0 || sy == 0) return;  // a singular transform would break the context
  cairo_scale(impl_->cr(), sx, sy);
}
void Canvas::rotate(double angle) { cairo_rotate(impl_->cr(), angle); }

// A transform that cannot be inverted is ignored, as in scale.
void Canvas::concat(const AffineTransform& t) {
  if (!t.isInvertible()) return;
  cairo_matrix_t m = toCairo(t);
  cairo_transform(impl_->cr(), &m);
}

// Cairo's matrix includes the device scale set in CanvasTarget. It is taken back out here, so
// callers see transforms in points. setTransform adds it back, making the two inverse.
AffineTransform Canvas::transform() const {
  cairo_matrix_t m;
  cairo_get_matrix(impl_->cr(), &m);
  double s = impl_->target->scale;
  return fromCairo(m).concat(AffineTransform::scale(1 / s, 1 / s));
}

void Canvas::setTransform(const AffineTransform& t) {
  if (!t.isInvertible()) return;
  double s = impl_->target->scale;
  cairo_matrix_t m = toCairo(t.concat(AffineTransform::scale(s, s)));
  cairo_set_matrix(impl_->cr(), &m);
}

// Intersects with the current clip. The clip lasts until the restore that matches an earlier save.
void Canvas::clipToRect(const Rect& r) {
  cairo_new_path(impl_->cr());
  cairo_rectangle(impl_->cr(), r.x(), r.y(), r.width(), r.height());
  cairo_clip(impl_->cr());
}

void Canvas::clipToRoundedRect(const Rect& r, double radius) { clipToPath(Path::roundedRect(r, radius)); }

void Canvas::clipToPath(const Path& p, FillRule rule) {
  addPath(impl_->cr(), p);
  cairo_set_fill_rule(impl_->cr(), rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_clip(impl_->cr());
}

// The clip extents come back in user space, under the current transform.
Rect Canvas::clipBounds() const {
  double x0, y0, x1, y1;
  cairo_clip_extents(impl_->cr(), &x0, &y0, &x1, &y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Canvas::setFillColor(const Color& c) { impl_->st().fill = c; }
void Canvas::setStrokeColor(const Color& c) { impl_->st().stroke = c; }
Color Canvas::fillColor() const { return impl_->states.back().fill; }
Color Canvas::strokeColor() const { return impl_->states.back().stroke; }
// Clamped to 0...1; setSource and image paints multiply by it.
void Canvas::setAlpha(double a) { impl_->st().alpha = std::clamp(a, 0.0, 1.0); }
double Canvas::alpha() const { return impl_->states.back().alpha; }
void Canvas::setLineWidth(double w) { cairo_set_line_width(impl_->cr(), std::max(0.0, w)); }
double Canvas::lineWidth() const { return cairo_get_line_width(impl_->cr()); }

void Canvas::setLineJoin(LineJoin j) {
  cairo_set_line_join(impl_->cr(), j == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                                   : j == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
}

void Canvas::setLineCap(LineCap c) {
  cairo_set_line_cap(impl_->cr(), c == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                                  : c == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_BUTT);
}

void Canvas::setMiterLimit(double limit) { cairo_set_miter_limit(impl_->cr(), limit); }

// An empty pattern, one with no positive length, or one with any negative length turns dashing
// off.
void Canvas::setLineDash(const std::vector<double>& lengths, double phase) {
  bool anyOn = std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
  bool bad = std::any_of(lengths.begin(), lengths.end(), [](double v) { return v < 0; });
  if (lengths.empty() || !anyOn || bad) {
    cairo_set_dash(impl_->cr(), nullptr, 0, 0);
    return;
  }
  cairo_set_dash(impl_->cr(), lengths.data(), static_cast<int>(lengths.size()), phase);
}

void Canvas::setShouldAntialias(bool on) {
  cairo_set_antialias(impl_->cr(), on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Held in State, not in cairo; it is applied when the next source is set or an image is painted.
void Canvas::setBlendMode(BlendMode mode) { impl_->st().blend = mode; }
void Canvas::setTextDrawingMode(TextDrawingMode mode) { impl_->st().textMode = mode; }
TextDrawingMode Canvas::textDrawingMode() const { return impl_->states.back().textMode; }

void Canvas::fillRect(const Rect& r) { fillPath(Path::rect(r)); }
void Canvas::strokeRect(const Rect& r) { strokePath(Path::rect(r)); }

// CLEAR ignores source, alpha and blend mode, making the rect transparent. Save and restore put
// the operator and path back.
void Canvas::clearRect(const Rect& r) {
  cairo_t* c = impl_->cr();
  cairo_save(c);
  cairo_set_operator(c, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(c);
  cairo_rectangle(c, r.x(), r.y(), r.width(), r.height());
  cairo_fill(c);
  cairo_restore(c);
}

void Canvas::fillRoundedRect(const Rect& r, double radius) { fillPath(Path::roundedRect(r, radius)); }
void Canvas::strokeRoundedRect(const Rect& r, double radius) { strokePath(Path::roundedRect(r, radius)); }
void Canvas::fillEllipse(const Rect& r) { fillPath(Path::ellipse(r)); }
void Canvas::strokeEllipse(const Rect& r) { strokePath(Path::ellipse(r)); }

void Canvas::strokeLine(Point from, Point to) {
  Path p;
  p.moveTo(from);
  p.lineTo(to);
  strokePath(p);
}

void Canvas::fillPath(const Path& p, FillRule rule) {
  addPath(impl_->cr(), p);
  impl_->fillCurrent(rule);
}

void Canvas::strokePath(const Path& p) {
  addPath(impl_->cr(), p);
  impl_->strokeCurrent();
}

// Every mode replaces the current path with `p` first.
void Canvas::drawPath(const Path& p, PathDrawingMode mode) {
  addPath(impl_->cr(), p);
  switch (mode) {
    case PathDrawingMode::Fill:
      impl_->fillCurrent(FillRule::NonZero);
      break;
    case PathDrawingMode::EvenOddFill:
      impl_->fillCurrent(FillRule::EvenOdd);
      break;
    case PathDrawingMode::Stroke:
      impl_->strokeCurrent();
      break;
    case PathDrawingMode::FillStroke:
      impl_->fillStrokeCurrent(FillRule::NonZero);
      break;
    case PathDrawingMode::EvenOddFillStroke:
      impl_->fillStrokeCurrent(FillRule::EvenOdd);
      break;
  }
}

// Paints the whole current clip with `c`, through state alpha and blend mode.
void Canvas::fill(const Color& c) {
  impl_->setSource(c);
  cairo_paint(impl_->cr());
}

namespace {

// Paints `color` through a blurred mask: `paintMask` draws the shape (in user units, already
// moved by the offset) into an A8 context; `userBounds` bounds it.
void shadowThroughMask(cairo_t* c, double scale, double alpha, const Rect& userBounds, const Color& color,
                       double blurRadius, const std::function<void(cairo_t*)>& paintMask) {
  // The shape's bounds in device pixels. The mask is made there, so the blur runs at the target's
  // resolution.
  cairo_matrix_t ctm;
  cairo_get_matrix(c, &ctm);
  Rect dev = userBounds.applying(fromCairo(ctm));
  double blurPx = std::max(0.0, blurRadius) * scale;
  // Margin for the blur to spread into: blurRadius 4 at scale 2 gives blurPx 8 and pad ceil(12) +
  // 2 = 14.
  int pad = static_cast<int>(std::ceil(blurPx * 1.5)) + 2;
  double cx0, cy0, cx1, cy1;
  cairo_save(c);
  cairo_identity_matrix(c);
  // Read under the identity matrix, so the clip comes back in device pixels like `dev`.
  cairo_clip_extents(c, &cx0, &cy0, &cx1, &cy1);
  cairo_restore(c);
  // The padded shape is intersected with the padded clip, so shape just outside the clip still
  // bleeds into it through the blur.
  Rect area =
      dev.insetBy(-pad, -pad).intersection(Rect(cx0 - pad, cy0 - pad, cx1 - cx0 + 2 * pad, cy1 - cy0 + 2 * pad));
  if (area.isNull() || area.isEmpty()) return;
  area = area.integral();
  int w = static_cast<int>(area.width()), h = static_cast<int>(area.height());
  // A mask over 64 million pixels is skipped rather than allocated.
  if (w <= 0 || h <= 0 || static_cast<double>(w) * h > 64e6) return;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* mc = cairo_create(mask);
  // Moves to the mask's origin and then applies the canvas transform, so paintMask draws in the
  // same user units as the canvas.
  cairo_translate(mc, -area.x(), -area.y());
  cairo_transform(mc, &ctm);
  paintMask(mc);
  cairo_destroy(mc);
  // Flush before blurA8 touches the data directly; mark_dirty after, before cairo reads the mask
  // again.
  cairo_surface_flush(mask);
  blurA8(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
         static_cast<int>(std::lround(blurPx)));
  cairo_surface_mark_dirty(mask);
  cairo_save(c);
  // Identity again, so the mask lands at the device position of `area`.
  cairo_identity_matrix(c);
  cairo_set_source_rgba(c, color.r, color.g, color.b, color.a * alpha);
  cairo_mask_surface(c, mask, area.x(), area.y());
  cairo_restore(c);
  cairo_surface_destroy(mask);
}

}  // namespace

// The offset is applied in user units, before the shape's bounds are taken for the mask.
void Canvas::drawShadow(const Path& shape, const Color& color, double blurRadius, Size offset) {
  if (shape.isEmpty() || color.a <= 0) return;
  Path moved = shape.transformed(AffineTransform::translation(offset.width, offset.height));
  shadowThroughMask(impl_->cr(), impl_->target->scale, impl_->st().alpha, moved.bounds(), color, blurRadius,
                    [&](cairo_t* mc) {
                      addPath(mc, moved);
                      cairo_set_source_rgba(mc, 0, 0, 0, 1);
                      cairo_fill(mc);
                    });
}

// The image's alpha becomes the mask. EXTEND_NONE leaves everything outside the moved rect empty.
void Canvas::drawShadow(const Image& image, const Rect& rect, const Color& color, double blurRadius, Size offset) {
  if (image.isEmpty() || rect.isEmpty() || color.a <= 0) return;
  Rect moved = rect.standardized().offsetBy(offset.width, offset.height);
  const ImageStorage& st = *image.storage();
  shadowThroughMask(impl_->cr(), impl_->target->scale, impl_->st().alpha, moved, color, blurRadius, [&](cairo_t* mc) {
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(st.surface());
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, st.width / moved.width(), st.height / moved.height());
    cairo_matrix_translate(&m, -moved.x(), -moved.y());
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_NONE);
    cairo_set_source(mc, pat);
    cairo_paint(mc);
    cairo_pattern_destroy(pat);
  });
}

// The image is drawn at its own size, starting at `at`.
void Canvas::drawImage(const Image& image, Point at) { drawImage(image, Rect(at, image.size())); }

void Canvas::drawImage(const Image& image, const Rect& rectIn) {
  if (image.isEmpty()) return;
  Rect rect = rectIn.standardized();
  if (rect.isEmpty()) return;
  const ImageStorage& st = *image.storage();
  double s = image.scale();
  // An image that is not resizable, or has zero caps, is stretched whole to fill the rect.
  if (!image.isResizable() || image.capInsets().isZero()) {
    impl_->paintImagePart(st, 0, 0, st.width, st.height, rect, false);
    return;
  }
  // Nine cells: caps keep their point size (shrunk together when the rect is too small).
  EdgeInsets caps = image.capInsets();
  double l = caps.left, r = caps.right, t = caps.top, b = caps.bottom;
  // Caps wider than the rect are shrunk in proportion: left 10 and right 10 in a rect 15 wide give
  // f = 0.75, so both become 7.5.
  if (l + r > rect.width()) {
    double f = rect.width() / (l + r);
    l *= f;
    r *= f;
  }
  if (t + b > rect.height()) {
    double f = rect.height() / (t + b);
    t *= f;
    b *= f;
  }
  auto px = [](double v) { return static_cast<int>(std::lround(v)); };
  // Source cell edges are in pixels, from the unshrunk caps times the scale: a left cap of 10 at
  // scale 2 starts the middle column at pixel 20.
  int srcX[4] = {0, px(caps.left * s), st.width - px(caps.right * s), st.width};
  int srcY[4] = {0, px(caps.top * s), st.height - px(caps.bottom * s), st.height};
  double dstX[4] = {rect.minX(), rect.minX() + l, rect.maxX() - r, rect.maxX()};
  double dstY[4] = {rect.minY(), rect.minY() + t, rect.maxY() - b, rect.maxY()};
  // Cells share edges: paint them without edge antialiasing so no seam shows, when the
  // transform keeps edges on the axes.
  cairo_matrix_t ctm;
  cairo_get_matrix(impl_->cr(), &ctm);
  // True when the transform has no rotation or skew, so cell edges stay on pixel rows and columns.
  bool axisAligned = ctm.xy == 0 && ctm.yx == 0;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      int sx = srcX[col], sy = srcY[row];
      int sw = srcX[col + 1] - sx, sh = srcY[row + 1] - sy;
      Rect dst(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
      // A middle of no source pixels stretches its neighbour's edge pixel.
      if (sw <= 0 && dst.width() > 0) {
        sx = std::clamp(sx - 1, 0, st.width - 1);
        sw = 1;
      }
      if (sh <= 0 && dst.height() > 0) {
        sy = std::clamp(sy - 1, 0, st.height - 1);
        sh = 1;
      }
      impl_->paintImagePart(st, sx, sy, sw, sh, dst, axisAligned);
    }
}

// Reads the caller's buffer in place. When `opaque` is set, RGB24 makes cairo ignore the alpha
// byte.
void Canvas::drawPixels(const uint32_t* pixels, int w, int h, int strideBytes, const Rect& rectIn, bool opaque) {
  const Rect rect = rectIn.standardized();
  if (!pixels || w <= 0 || h <= 0 || rect.isEmpty()) return;
  // Cairo only reads the buffer here, so the cast does not let it write.
  cairo_surface_t* s =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)),
                                          opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h, strideBytes);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    base::logError("Canvas: bad pixel buffer");
    cairo_surface_destroy(s);
    return;
  }
  impl_->paintSurface(s, w, h, rect, false);
  // cairo_surface_finish makes cairo release the borrowed buffer before the call returns.
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
}

// The pattern has no translation, so tiles line up with the user-space origin rather than the
// rect's corner. One tile spans the image's pixel size divided by its scale, in points.
void Canvas::drawTiledImage(const Image& image, const Rect& rect) {
  if (image.isEmpty()) return;
  cairo_t* c = impl_->cr();
  cairo_save(c);
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(image.storage()->surface());
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, image.scale(), image.scale());
  cairo_pattern_set_matrix(pat, &m);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  cairo_set_source(c, pat);
  cairo_rectangle(c, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(c);
  cairo_paint_with_alpha(c, impl_->st().alpha);
  cairo_restore(c);
  cairo_pattern_destroy(pat);
}

// Layout and drawing run inside runOnMain. The size is filled in there and read after runOnMain
// returns, so the callback must already have run by then.
Size Canvas::drawText(std::string_view text, Point at, const Font& font) {
  Size used;
  runOnMain([&] {
    TextStyle style;
    style.lineBreakMode = LineBreakMode::Clip;
    TextBlock block(font, text, 0, 0, style);
    impl_->showBlock(block, at.x, at.y, nullptr);
    used = block.usedSize();
  });
  return used;
}

// The rect is passed as a clip; showBlock uses it only when the block needs clipping.
Size Canvas::drawText(std::string_view text, const Rect& rect, const Font& font, const TextStyle& style) {
  Size used;
  runOnMain([&] {
    TextBlock block(font, text, rect.width(), rect.height(), style);
    impl_->showBlock(block, rect.x(), rect.y(), &rect);
    used = block.usedSize();
  });
  return used;
}

// `at` is the character's top-left corner; each run is moved to its x offset and down to the
// cached baseline. Line breaks and invisible controls draw nothing.
void Canvas::drawCharacter(char32_t ch, Point at, const Font& font) {
  if (ch == '\n' || ch == '\r' || isInvisibleControl(ch)) return;
  runOnMain([&] {
    auto g = glyphsOf(font, ch);
    cairo_t* c = impl_->cr();
    TextDrawingMode mode = impl_->st().textMode;
    cairo_save(c);
    if (mode == TextDrawingMode::Fill) {
      impl_->setSource(impl_->st().fill);
      for (const auto& r : g->runs) {
        cairo_move_to(c, at.x + r.x, at.y + g->baseline);
        pango_cairo_show_glyph_string(c, r.font, r.glyphs);
      }
    } else {
      cairo_new_path(c);
      for (const auto& r : g->runs) {
        cairo_move_to(c, at.x + r.x, at.y + g->baseline);
        pango_cairo_glyph_string_path(c, r.font, r.glyphs);
      }
      if (mode == TextDrawingMode::Stroke) {
        impl_->strokeCurrent();
      } else {
        impl_->fillStrokeCurrent(FillRule::NonZero);
      }
    }
    cairo_restore(c);
  });
}

// Drawing goes to a group surface until endTransparencyLayer. Alpha inside the layer is reset to
// 1, and the pushed State keeps the outer value.
void Canvas::beginTransparencyLayer() {
  save();
  impl_->st().alpha = 1;  // the layer's alpha applies once, when it is composited
  cairo_push_group(impl_->cr());
  ++impl_->groups;
}

// A call without an open layer only logs.
void Canvas::endTransparencyLayer(double alpha) {
  if (impl_->groups <= 0) {
    base::logError("Canvas: endTransparencyLayer without begin");
    return;
  }
  --impl_->groups;
  cairo_t* c = impl_->cr();
  cairo_pop_group_to_source(c);
  // The layer is composited with OVER whatever the blend mode is.
  cairo_set_operator(c, CAIRO_OPERATOR_OVER);
  double a = std::clamp(alpha, 0.0, 1.0);
  // The saved state (from begin) holds the alpha in force outside the layer.
  double outer = impl_->states.size() >= 2 ? impl_->states[impl_->states.size() - 2].alpha : 1.0;
  // Layer alpha times outer alpha: 0.8 inside an alpha of 0.5 composites at 0.4. Then restore pops
  // the save made at begin.
  cairo_paint_with_alpha(c, a * outer);
  restore();
}

}  // namespace gfx
