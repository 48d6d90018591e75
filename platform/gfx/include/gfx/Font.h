#pragma once
// Fonts and text measurement. Sizes are in points (= user units of a Canvas; 1 pt = 1 px at
// scale 1). Glyph positions are never rounded, in measuring and in drawing alike, so widths
// are fractional, reproducible, and what is measured is what is drawn. Ligatures and kerning
// are off: the width of a run is the sum of its characters' advances.
//
// Threads: one font map, owned by the main thread. A Font may be made, copied and asked from
// any thread; work that needs the font map (a first measurement of a character, text layout)
// is run on the main thread by base::sync(base::Queue::Main, ...) when asked elsewhere, so a
// worker must not ask while main waits for it. Advances are cached per font and per character.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Geometry.h"

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified };

// How lines break and what happens to text that does not fit.
enum class LineBreakMode {
  WordWrap,        // break between words; a word longer than the line breaks between characters
  CharWrap,        // break between any two characters
  Clip,            // lines break only at "\n"; what does not fit is cut off
  TruncateHead,    // "…" replaces the start of the last line that fits
  TruncateTail,    // "…" replaces the end of the last line that fits
  TruncateMiddle,  // "…" replaces the middle of the last line that fits
};

struct TextStyle {
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  int maxLines = 0;          // 0: no limit (besides the height given)
  double lineSpacing = 0;    // extra points between lines
  double letterSpacing = 0;  // extra points after each character
};

struct FontData;  // defined inside the library

class Font {
 public:
  // The system font at 17 points.
  Font();

  // The system font ("WenQuanYi Micro Hei") and its bold face (synthesised when the family has none).
  static Font systemFont(double size);
  static Font boldSystemFont(double size);
  // A face by family name, full name ("Smiley Sans Oblique") or PostScript name, case-insensitive,
  // among the fonts the font map knows now (registered fonts included). A name ending in " Bold"
  // whose rest names a face gives that face in bold. nullopt when nothing matches (never a fallback).
  static std::optional<Font> named(std::string_view name, double size);
  static std::string systemFontName();

  Font withSize(double size) const;

  // The face's name, which named() accepts: the full name ("WenQuanYi Micro Hei",
  // "WenQuanYi Micro Hei Bold" for the synthesised bold face).
  const std::string& fontName() const;
  const std::string& familyName() const;
  double pointSize() const;
  bool isBold() const;

  // Vertical metrics in points: ascender above the baseline (positive), descender below it
  // (negative, as a y offset upwards), and the height of one line of text.
  double ascender() const;
  double descender() const;
  double lineHeight() const;

  // Advance width of one character (a code point: a surrogate pair is one character). Cached.
  double advance(char32_t c) const;
  // The advances of several characters, each as advance(c) gives it; the ones not yet cached
  // are measured together in one pass of the font map (far cheaper than one by one).
  std::vector<double> advances(std::u32string_view chars) const;
  // Sum of the advances of the characters of a UTF-8 / UTF-16 string.
  double advance(std::string_view utf8) const;
  double advance(std::u16string_view utf16) const;

  // Size of the text on one line per "\n"-separated paragraph (no wrapping).
  Size sizeOf(std::string_view text) const;
  // Size of the text broken to `width` (word wrap by default); height = lines x line height
  // (+ spacing). The width is that of the widest line, never more than `width`.
  Size sizeWithinWidth(std::string_view text, double width, LineBreakMode mode = LineBreakMode::WordWrap) const;
  // General form: `maxSize` limits width and height (<= 0: unlimited); lines that do not fit the
  // height (or style.maxLines) are dropped, the last kept one truncated per the style.
  Size measure(std::string_view text, Size maxSize, const TextStyle& style = {}) const;

  friend bool operator==(const Font& a, const Font& b);
  std::string description() const;  // "WenQuanYi Micro Hei 17", for logs and messages

  const std::shared_ptr<const FontData>& data() const { return data_; }
  explicit Font(std::shared_ptr<const FontData> data) : data_(std::move(data)) {}

 private:
  std::shared_ptr<const FontData> data_;
};

}  // namespace gfx
