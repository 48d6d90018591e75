#pragma once
// The drawing surface a view's draw(canvas, rect) receives: user units are points, y down,
// the origin at the top-left; the device scale (pixels per point) is applied beneath.
// State (transform, clip, colours, line settings, alpha, text mode) is saved and restored
// as a stack. Shapes, images and text are drawn at once. A Canvas belongs to one thread;
// text drawing needs the font map and is handed to the main thread when called elsewhere.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Path.h"

namespace gfx {

enum class LineJoin { Miter, Round, Bevel };
enum class LineCap { Butt, Round, Square };
enum class FillRule { NonZero, EvenOdd };
enum class PathDrawingMode { Fill, Stroke, FillStroke, EvenOddFill, EvenOddFillStroke };
// Text is filled with the fill colour, stroked with the stroke colour and line width, or both.
enum class TextDrawingMode { Fill, Stroke, FillStroke };
enum class BlendMode { Normal, Copy, Clear, Multiply };

struct CanvasTarget;  // the Cairo surface and context, defined inside the library

class Canvas {
 public:
  // Made by ImageContext (and the hosts, over their own pixel buffers).
  explicit Canvas(std::unique_ptr<CanvasTarget> target);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  // A canvas over a caller's buffer of 0xAARRGGBB premultiplied pixels (pixelWidth x
  // pixelHeight, `strideBytes` per row, kept alive by the caller) at `scale` pixels per point.
  static std::unique_ptr<Canvas> forPixels(uint32_t* pixels, int pixelWidth, int pixelHeight, int strideBytes,
                                           double scale);

  // Device pixels per point, and the canvas size in points.
  double deviceScale() const;
  Size size() const;

  // --- state ---
  void save();
  void restore();  // an unmatched restore is ignored (and logged)
  int saveDepth() const;

  // --- transform (applied before what is already set: the usual "current transform" rules) ---
  void translate(double tx, double ty);
  void scale(double sx, double sy);
  void rotate(double angle);  // clockwise on screen for a positive angle
  void concat(const AffineTransform& t);
  // The transform from user units to the canvas's points (the device scale left out).
  AffineTransform transform() const;
  void setTransform(const AffineTransform& t);

  // --- clip (intersected with the current clip) ---
  void clipToRect(const Rect& r);
  void clipToRoundedRect(const Rect& r, double radius);
  void clipToPath(const Path& p, FillRule rule = FillRule::NonZero);
  // The clip's bounding box in user units (the whole canvas when nothing clips).
  Rect clipBounds() const;

  // --- style ---
  void setFillColor(const Color& c);
  void setStrokeColor(const Color& c);
  Color fillColor() const;
  Color strokeColor() const;
  // Global alpha, multiplied into everything drawn (colours, images, text).
  void setAlpha(double alpha);
  double alpha() const;
  void setLineWidth(double w);
  double lineWidth() const;
  void setLineJoin(LineJoin j);
  void setLineCap(LineCap c);
  void setMiterLimit(double limit);
  // Dash lengths (on, off, ...) in points from `phase`; empty for solid lines.
  void setLineDash(const std::vector<double>& lengths, double phase = 0);
  void setShouldAntialias(bool on);
  void setBlendMode(BlendMode mode);
  void setTextDrawingMode(TextDrawingMode mode);
  TextDrawingMode textDrawingMode() const;

  // --- shapes ---
  void fillRect(const Rect& r);
  void strokeRect(const Rect& r);
  // Makes the rectangle transparent (ignores alpha and blend mode).
  void clearRect(const Rect& r);
  void fillRoundedRect(const Rect& r, double radius);
  void strokeRoundedRect(const Rect& r, double radius);
  void fillEllipse(const Rect& r);
  void strokeEllipse(const Rect& r);
  void strokeLine(Point from, Point to);
  void fillPath(const Path& p, FillRule rule = FillRule::NonZero);
  void strokePath(const Path& p);
  void drawPath(const Path& p, PathDrawingMode mode);
  // Fills the whole clip with a colour (ignores the fill colour).
  void fill(const Color& c);

  // A soft shadow of `shape` (the shape itself is not drawn): `color` at its alpha, blurred by
  // `blurRadius` points, moved by `offset`. The layer shadow of the view tree.
  void drawShadow(const Path& shape, const Color& color, double blurRadius, Size offset);
  // The same with the alpha of an image drawn into `rect` as the shape (a layer's contents).
  void drawShadow(const Image& image, const Rect& rect, const Color& color, double blurRadius, Size offset);

  // --- images ---
  // Scaled into `rect` (smooth filtering). A resizable image keeps its caps at their point size
  // and stretches the middle; when `rect` is smaller than the caps they shrink proportionally.
  void drawImage(const Image& image, const Rect& rect);
  // At its own size, top-left at `at`.
  void drawImage(const Image& image, Point at);
  // Fills the current clip with the image tiled from the user-space origin.
  void drawTiledImage(const Image& image, const Rect& rect);
  // A caller's buffer of 0xAARRGGBB premultiplied pixels (pixelWidth x pixelHeight,
  // `strideBytes` per row) scaled into `rect` without copying it first; the buffer need only
  // live for the call. `opaque`: the alpha bytes are ignored (every pixel covers). For
  // pictures redrawn every frame.
  void drawPixels(const uint32_t* pixels, int pixelWidth, int pixelHeight, int strideBytes, const Rect& rect,
                  bool opaque = false);

  // --- text (run on the main thread) ---
  // One line per "\n"-paragraph, no wrapping; the top-left of the first line box at `at`
  // (baseline at at.y + font.ascender()). Returns the size drawn.
  Size drawText(std::string_view text, Point at, const Font& font);
  // Broken and truncated per `style` within rect.width; the lines that fit rect.height (at
  // least one) from the top, aligned per the style. Returns the size the text took.
  Size drawText(std::string_view text, const Rect& rect, const Font& font, const TextStyle& style = {});
  // One character with the top-left of its box at `at`; it advances by font.advance(c).
  void drawCharacter(char32_t c, Point at, const Font& font);

  // --- groups: draw into a temporary layer, then composite it at `alpha` (view opacity) ---
  void beginTransparencyLayer();
  void endTransparencyLayer(double alpha = 1);

  CanvasTarget& target();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
