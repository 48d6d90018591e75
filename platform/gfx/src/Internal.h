#pragma once
// Types shared by the library's sources; Cairo and Pango stay behind this line.
#include "Libraries.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "gfx/Image.h"

namespace gfx {

// Immutable pixels of an Image: an ARGB32 Cairo image surface owned by this object.
struct ImageStorage {
  int width = 0;
  int height = 0;

  explicit ImageStorage(cairo_surface_t* s);  // takes the reference
  // Pixels of a known size decoded when first asked for, on whichever thread asks: `decode`
  // gives storage of that size, or null, and then the pixels are clear (with one log line).
  ImageStorage(int width, int height, std::function<std::shared_ptr<ImageStorage>()> decode);
  ~ImageStorage();
  ImageStorage(const ImageStorage&) = delete;
  ImageStorage& operator=(const ImageStorage&) = delete;

  cairo_surface_t* surface() const;
  int stride() const;
  bool opaque() const;
  void setOpaque(bool opaque) { opaque_ = opaque; }
  const uint32_t* row(int y) const;
  // A copy of an image surface (any format) as ARGB32; null when the copy fails.
  static std::shared_ptr<ImageStorage> copyOf(cairo_surface_t* s, bool opaque);

 private:
  void decodeIfPending() const;

  mutable cairo_surface_t* surface_ = nullptr;
  mutable int stride_ = 0;
  mutable bool opaque_ = false;
  const bool deferred_ = false;
  mutable std::once_flag decoded_;
  mutable std::function<std::shared_ptr<ImageStorage>()> decode_;
};

// What a Canvas draws on.
struct CanvasTarget {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  double scale = 1;
  Size size;  // points

  CanvasTarget(cairo_surface_t* surface, double scale, Size size);  // takes the surface reference
  ~CanvasTarget();
  CanvasTarget(const CanvasTarget&) = delete;
  CanvasTarget& operator=(const CanvasTarget&) = delete;
};

// Per-character advance cache, shared by equal fonts.
struct AdvanceCache {
  std::mutex mutex;
  uint64_t generation = 0;
  std::unordered_map<char32_t, double> advances;
};

struct FontMetrics {
  double ascender = 0;
  double descender = 0;
  double lineHeight = 0;
};

struct FontData {
  std::string family;
  std::string fontName;
  double size = 17;
  bool bold = false;
  int slant = 0;     // 0 roman, 1 italic, 2 oblique
  int weight = 400;  // Pango weight
  std::string key;   // identity: family|weight|slant|size
  std::shared_ptr<AdvanceCache> cache;

  mutable std::mutex metricsMutex;
  mutable uint64_t metricsGeneration = 0;
  mutable bool hasMetrics = false;
  mutable FontMetrics metrics;
};

// Runs `fn` on the main thread (inline when already there) and returns its result.
void runOnMain(const std::function<void()>& fn);

// The one font map and measuring context (main thread only).
namespace fonts {
PangoContext* context();
PangoFontMap* fontMap();
// Bumped by every change of the font set; caches compare it.
uint64_t generation();
void bumpGeneration();
// A new Pango description for a font (caller frees it).
PangoFontDescription* newDescription(const FontData& f);
// The attributes under which one character is itemized and shaped alone, as a layout of it
// alone would: the font, no ligatures or kerning (caller unrefs them).
PangoAttrList* newCharacterAttributes(const FontData& f);
// Itemizes one character under such attributes (its font chosen, fallback and direction included)
// and shapes each item into `glyphs`, handing the item and its glyphs to `run` in turn.
void shapeAlone(char32_t c, PangoAttrList* attrs, PangoGlyphString* glyphs,
                const std::function<void(const PangoItem& item, const PangoGlyphString& glyphs)>& run);
// A layout over the measuring context with the font, no ligatures or kerning, and the style.
PangoLayout* newLayout(const Font& font, std::string_view text, double width, double height, const TextStyle& style);
// Font options applied to every Cairo context that draws text.
const cairo_font_options_t* renderOptions();
FontMetrics metricsOf(const FontData& f);
}  // namespace fonts

// Control characters (C0 but tab and line breaks, DEL, C1) take no room and draw nothing,
// instead of the hex boxes Pango would show.
inline bool isInvisibleControl(char32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
}

// UTF-8 of one code point (U+FFFD for surrogates and values beyond U+10FFFF).
std::string utf8Of(char32_t c);

}  // namespace gfx
