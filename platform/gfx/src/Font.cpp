/*
 * Builds fonts as shared FontData records, either the system family or a face looked up by name,
 * and measures text with them through Pango. finish gives each record a key of family, weight,
 * slant and size, and records with equal keys share one advance cache. Every width or metrics
 * query first reads its cache under a mutex, then measures only what is missing inside runOnMain.
 * It stores results only if the font generation it measured against is still current, so a changed
 * font set empties stale caches instead of mixing widths. Strings are decoded to code points, and
 * each distinct one is measured once.
 */
#include "Libraries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Internal.h"
#include "TextLayout.h"
#include "gfx/TextAdvances.h"

namespace gfx {

bool lookUpFace(std::string_view name, FontData& out);  // FontSystem.cpp

namespace {

// The family of system fonts, also appended as fallback to every other family in newDescription.
constexpr const char* kSystemFamily = "WenQuanYi Micro Hei";

// Fonts with equal keys share one cache while any of them holds it; after the last holder drops it
// the weak slot expires and the next request starts an empty cache.
std::shared_ptr<AdvanceCache> cacheFor(const std::string& key) {
  static std::mutex m;
  static std::unordered_map<std::string, std::weak_ptr<AdvanceCache>> caches;
  std::lock_guard<std::mutex> lock(m);
  auto& slot = caches[key];
  auto cache = slot.lock();
  if (!cache) {
    cache = std::make_shared<AdvanceCache>();
    slot = cache;
  }
  return cache;
}

std::shared_ptr<FontData> finish(std::shared_ptr<FontData> f) {
  // The negated test also catches NaN, so zero, negative, NaN and infinite sizes all become 17.
  if (!(f->size > 0) || !std::isfinite(f->size)) f->size = 17;
  char buf[64];
  // Family F at weight 700, slant 0, size 12.5 gets key "F|700|0|12.5"; %.6g makes sizes that
  // agree to six significant digits share a key.
  std::snprintf(buf, sizeof buf, "|%d|%d|%.6g", f->weight, f->slant, f->size);
  f->key = f->family + buf;
  f->cache = cacheFor(f->key);
  return f;
}

std::shared_ptr<FontData> systemData(double size, bool bold) {
  auto f = std::make_shared<FontData>();
  f->family = kSystemFamily;
  f->fontName = bold ? std::string(kSystemFamily) + " Bold" : kSystemFamily;
  f->size = size;
  f->bold = bold;
  f->weight = bold ? 700 : 400;
  return finish(f);
}

// Decodes one code point of UTF-8 at `i` (U+FFFD for a bad sequence) and moves `i` past it.
char32_t nextUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte sets the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx four; a
  // continuation byte or 11111xxx gives 0 and, like a truncated sequence, yields U+FFFD.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    // Only one byte is skipped on a bad continuation, so the following byte is decoded afresh on
    // the next call. C3 A9 decodes as (0x03 << 6) | 0x29 = U+00E9.
    if ((cc >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += len;
  return cp;
}

}  // namespace

std::string utf8Of(char32_t c) {
  // Surrogates and values past U+10FFFF are encoded as U+FFFD. U+20AC takes the three-byte branch:
  // E2 82 AC.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

namespace fonts {

PangoFontDescription* newDescription(const FontData& f) {
  PangoFontDescription* d = pango_font_description_new();
  // The system font stands behind every face for characters the face lacks.
  std::string families = f.family == kSystemFamily ? f.family : f.family + "," + kSystemFamily;
  pango_font_description_set_family(d, families.c_str());
  // weight is already on the OpenType scale PangoWeight uses (400 regular, 700 bold), so it is
  // cast directly.
  pango_font_description_set_weight(d, static_cast<PangoWeight>(f.weight));
  pango_font_description_set_style(d, f.slant == 1   ? PANGO_STYLE_ITALIC
                                      : f.slant == 2 ? PANGO_STYLE_OBLIQUE
                                                     : PANGO_STYLE_NORMAL);
  // The size is absolute, in device units rather than points, scaled by PANGO_SCALE.
  pango_font_description_set_absolute_size(d, f.size * PANGO_SCALE);
  return d;
}

PangoAttrList* newCharacterAttributes(const FontData& f) {
  PangoAttrList* attrs = pango_attr_list_new();
  PangoFontDescription* d = newDescription(f);
  // The attribute keeps its own copy of the description, so d is freed at once; the caller owns
  // the returned list.
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(d));
  pango_font_description_free(d);
  pango_attr_list_insert(attrs, pango_attr_font_features_new(kNoLigaturesNoKerning));
  return attrs;
}

// Each character is itemized alone so Pango chooses its font, fallback included; every item is
// shaped into the one shared glyphs buffer, which the next item overwrites, and is freed right
// after run sees it.
void shapeAlone(char32_t c, PangoAttrList* attrs, PangoGlyphString* glyphs,
                const std::function<void(const PangoItem& item, const PangoGlyphString& glyphs)>& run) {
  const std::string text = utf8Of(c);
  const int length = static_cast<int>(text.size());
  GList* items = pango_itemize(context(), text.data(), 0, length, attrs, nullptr);
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<PangoItem*>(l->data);
    pango_shape_item(item, text.data(), length, nullptr, glyphs, PANGO_SHAPE_NONE);
    run(*item, *glyphs);
    pango_item_free(item);
  }
  g_list_free(items);
}

FontMetrics metricsOf(const FontData& f) {
  {
    std::lock_guard<std::mutex> lock(f.metricsMutex);
    // The cached metrics serve only while the font generation is unchanged; the mutex is not held
    // while measuring.
    if (f.hasMetrics && f.metricsGeneration == generation()) return f.metrics;
  }
  FontMetrics m;
  uint64_t gen = 0;
  runOnMain([&] {
    // The generation is read on main together with the measurement, so a font-set change after it
    // makes the next call measure again.
    gen = generation();
    PangoLayout* layout = pango_layout_new(context());
    PangoFontDescription* d = newDescription(f);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout, "\xE9\x87\x91", -1);  // one CJK character
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Line height is the logical height of one character's layout and the ascender its baseline;
    // height 22 with baseline 18 gives descender -4.
    m.lineHeight = logical.height / double(PANGO_SCALE);
    m.ascender = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    m.descender = m.ascender - m.lineHeight;
    g_object_unref(layout);
  });
  std::lock_guard<std::mutex> lock(f.metricsMutex);
  f.metrics = m;
  f.metricsGeneration = gen;
  f.hasMetrics = true;
  return m;
}

}  // namespace fonts

// ---------------------------------------------------------------- Font

Font::Font() : data_(systemData(17, false)) {}

Font Font::systemFont(double size) { return Font(systemData(size, false)); }
Font Font::boldSystemFont(double size) { return Font(systemData(size, true)); }
std::string Font::systemFontName() { return kSystemFamily; }

std::optional<Font> Font::named(std::string_view name, double size) {
  if (name.empty()) return std::nullopt;
  auto f = std::make_shared<FontData>();
  bool found = false;
  runOnMain([&] {
    found = lookUpFace(name, *f);
    constexpr std::string_view kBold = " Bold";
    // A name ending in " Bold" that matches nothing is retried without the suffix; a face found
    // that way that is not bold is marked bold at weight 700 with " Bold" added back to its name.
    if (!found && name.size() > kBold.size() && name.substr(name.size() - kBold.size()) == kBold) {
      found = lookUpFace(name.substr(0, name.size() - kBold.size()), *f);
      if (found && !f->bold) {
        f->bold = true;
        f->weight = 700;
        f->fontName += " Bold";
      }
    }
  });
  if (!found) return std::nullopt;
  // The size is set after lookup and normalized by finish, so a non-positive or non-finite size
  // still yields a font, at size 17.
  f->size = size;
  return Font(finish(f));
}

Font Font::withSize(double size) const {
  // A new record, so metrics are measured anew, but cacheFor hands it the advance cache of any
  // live font with the same key.
  auto f = std::make_shared<FontData>();
  f->family = data_->family;
  f->fontName = data_->fontName;
  f->bold = data_->bold;
  f->weight = data_->weight;
  f->slant = data_->slant;
  f->size = size;
  return Font(finish(f));
}

const std::string& Font::fontName() const { return data_->fontName; }
const std::string& Font::familyName() const { return data_->family; }
double Font::pointSize() const { return data_->size; }
bool Font::isBold() const { return data_->bold; }
double Font::ascender() const { return fonts::metricsOf(*data_).ascender; }
double Font::descender() const { return fonts::metricsOf(*data_).descender; }
double Font::lineHeight() const { return fonts::metricsOf(*data_).lineHeight; }

bool operator==(const Font& a, const Font& b) {
  // The key leaves out fontName, so two faces of one family, weight, slant and size can still
  // compare unequal by name.
  return a.data_->key == b.data_->key && a.data_->fontName == b.data_->fontName;
}

std::string Font::description() const {
  char buf[32];
  // A font named N at size 17 describes as "N 17".
  std::snprintf(buf, sizeof buf, " %g", data_->size);
  return data_->fontName + buf;
}

namespace {

// Characters that take no room whatever the font.
bool takesNoRoom(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || isInvisibleControl(c); }

// A measuring layout of the font: no ligatures, no kerning (main thread).
PangoLayout* measuringLayout(const FontData& data) {
  PangoLayout* layout = pango_layout_new(fonts::context());
  PangoFontDescription* d = fonts::newDescription(data);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_features_new(kNoLigaturesNoKerning));
  // The layout takes its own reference to the list, which is released here.
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  return layout;
}

// The width of the first tab stop of a measuring layout of the font: eight spaces of the font
// shaped with the layout's defaults (the font alone, no features of ours), as the layout
// itself measures its tab stops (main thread).
double tabStopWidth(const FontData& data) {
  PangoAttrList* attrs = pango_attr_list_new();
  PangoFontDescription* d = fonts::newDescription(data);
  pango_attr_list_insert(attrs, pango_attr_font_desc_new(d));
  pango_font_description_free(d);
  // One space is itemized only to get the analysis (font and shaping engine) Pango picks for a
  // space; eight spaces are then shaped with it.
  GList* items = pango_itemize(fonts::context(), " ", 0, 1, attrs, nullptr);
  int width = 0;
  if (items) {
    auto* item = static_cast<PangoItem*>(items->data);
    PangoGlyphString* glyphs = pango_glyph_string_new();
    pango_shape_with_flags("        ", 8, "        ", 8, &item->analysis, glyphs, PANGO_SHAPE_NONE);
    width = pango_glyph_string_get_width(glyphs);
    pango_glyph_string_free(glyphs);
  }
  for (GList* l = items; l; l = l->next) pango_item_free(static_cast<PangoItem*>(l->data));
  g_list_free(items);
  pango_attr_list_unref(attrs);
  // A font without a usable space still gets tab stops.
  if (width <= 0) width = 50 * PANGO_SCALE;
  // Eight spaces 4.25 wide each give a tab stop of 34.
  return width / double(PANGO_SCALE);
}

}  // namespace

std::vector<double> Font::advances(std::u32string_view chars) const {
  AdvanceCache& cache = *data_->cache;
  std::vector<double> out(chars.size(), 0.0);
  std::vector<std::size_t> missing;  // indexes into chars of characters to measure
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    // A changed generation means the font set changed, so every cached width is dropped before any
    // lookup.
    if (cache.generation != fonts::generation()) {
      cache.advances.clear();
      cache.generation = fonts::generation();
    }
    for (std::size_t i = 0; i < chars.size(); ++i) {
      auto it = cache.advances.find(chars[i]);
      if (it != cache.advances.end()) {
        out[i] = it->second;
      } else {
        missing.push_back(i);
      }
    }
  }
  if (missing.empty()) return out;
  // Each character is itemized (font chosen, fallback included) and shaped on its own, as a
  // measuring layout of that character alone does, without the layout's line extents and
  // font metrics. A tab takes what a layout gives a tab that starts a line: the first tab
  // stop, as wide as eight spaces of the font shaped the way the layout shapes them.
  std::vector<std::size_t> measured;
  std::vector<std::size_t> tabs;
  for (std::size_t i : missing) {
    // Line breaks and invisible controls keep their 0 without measuring, yet are cached below
    // since they are among missing.
    if (takesNoRoom(chars[i])) continue;
    (chars[i] == '\t' ? tabs : measured).push_back(i);
  }
  uint64_t gen = 0;
  runOnMain([&] {
    gen = fonts::generation();
    // What a start of the font system on a worker measured while this call waited for it.
    auto takeCached = [&](std::vector<std::size_t>& indexes) {
      std::lock_guard<std::mutex> lock(cache.mutex);
      // Widths cached under another generation belong to another font set and are not taken.
      if (cache.generation != gen) return;
      std::erase_if(indexes, [&](std::size_t i) {
        const auto it = cache.advances.find(chars[i]);
        if (it == cache.advances.end()) return false;
        out[i] = it->second;
        return true;
      });
    };
    takeCached(tabs);
    takeCached(measured);
    if (!tabs.empty()) {
      const double width = tabStopWidth(*data_);
      for (std::size_t i : tabs) out[i] = width;
    }
    if (measured.empty()) return;
    PangoAttrList* attrs = fonts::newCharacterAttributes(*data_);
    PangoGlyphString* glyphs = pango_glyph_string_new();
    for (std::size_t i : measured) {
      int width = 0;
      // The width sums the advances of every glyph of every item the character shaped into.
      fonts::shapeAlone(chars[i], attrs, glyphs, [&width](const PangoItem&, const PangoGlyphString& shaped) {
        for (int g = 0; g < shaped.num_glyphs; ++g) width += shaped.glyphs[g].geometry.width;
      });
      out[i] = width / double(PANGO_SCALE);
    }
    pango_glyph_string_free(glyphs);
    pango_attr_list_unref(attrs);
  });
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Results are stored only if no font-set change happened since gen was read; otherwise they are
  // returned uncached. emplace keeps an entry another thread stored first.
  if (cache.generation == gen) {
    for (std::size_t i : missing) cache.advances.emplace(chars[i], out[i]);
  }
  return out;
}

double Font::advance(char32_t c) const {
  // Shares the cache of advances(); a miss is measured as the logical width of a measuring layout
  // holding only c.
  AdvanceCache& cache = *data_->cache;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.generation != fonts::generation()) {
      cache.advances.clear();
      cache.generation = fonts::generation();
    }
    auto it = cache.advances.find(c);
    if (it != cache.advances.end()) return it->second;
  }
  double width = 0;
  uint64_t gen = 0;
  runOnMain([&] {
    gen = fonts::generation();
    // Control characters and line breaks take no room.
    if (takesNoRoom(c)) return;
    PangoLayout* layout = measuringLayout(*data_);
    std::string text = utf8Of(c);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    width = logical.width / double(PANGO_SCALE);
    g_object_unref(layout);
  });
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (cache.generation == gen) cache.advances.emplace(c, width);
  return width;
}

namespace {

// Each character is measured once however often it appears; the sum is taken in the string's order.
double sumOfAdvances(const Font& font, const std::u32string& chars) {
  std::u32string distinct(chars);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const std::vector<double> widths = font.advances(distinct);
  double sum = 0;
  // distinct is sorted, so lower_bound gives each character's index into widths: "abca" has
  // distinct "abc" and sums wa + wb + wc + wa.
  for (char32_t c : chars) sum += widths[std::lower_bound(distinct.begin(), distinct.end(), c) - distinct.begin()];
  return sum;
}

}  // namespace

// A string's characters are measured together (one pass for those not cached), then summed in
// order, as one advance(c) after another would.
double Font::advance(std::string_view utf8) const {
  std::u32string chars;
  chars.reserve(utf8.size());
  // nextUtf8 always moves i forward, so the loop ends on any input.
  for (size_t i = 0; i < utf8.size();) chars += nextUtf8(utf8, i);
  return sumOfAdvances(*this, chars);
}

// offsets[k] is the byte offset where the k-th decoded character starts and widths[k] is its
// advance: "aé" gives offsets 0 and 1. Each byte skipped as bad adds its own U+FFFD entry.
CharAdvances advancesOf(const Font& font, std::string_view utf8) {
  CharAdvances out;
  std::u32string chars;
  chars.reserve(utf8.size());
  out.offsets.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    out.offsets.push_back(i);
    chars += nextUtf8(utf8, i);
  }
  std::u32string distinct(chars);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const std::vector<double> widths = font.advances(distinct);
  out.widths.reserve(chars.size());
  for (char32_t c : chars)
    out.widths.push_back(widths[std::lower_bound(distinct.begin(), distinct.end(), c) - distinct.begin()]);
  return out;
}

double Font::advance(std::u16string_view s) const {
  std::u32string chars;
  chars.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. An unpaired surrogate is kept as its own value.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    chars += c;
  }
  return sumOfAdvances(*this, chars);
}

Size Font::sizeOf(std::string_view text) const {
  TextStyle style;
  style.lineBreakMode = LineBreakMode::Clip;
  // Measures with a zero maximum size and Clip line breaking.
  return measure(text, Size(0, 0), style);
}

Size Font::sizeWithinWidth(std::string_view text, double width, LineBreakMode mode) const {
  TextStyle style;
  style.lineBreakMode = mode;
  return measure(text, Size(width, 0), style);
}

Size Font::measure(std::string_view text, Size maxSize, const TextStyle& style) const {
  Size result;
  runOnMain([&] {
    // The TextBlock is built and read on main, and only its used size leaves the block.
    TextBlock block(*this, text, maxSize.width, maxSize.height, style);
    result = block.usedSize();
  });
  return result;
}

}  // namespace gfx
