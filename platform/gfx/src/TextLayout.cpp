/*
 * Turns a string, font and style into a Pango layout and measures it once, in the constructor. The
 * text is cleaned into valid UTF-8 without control characters, wrapping and ellipsizing are set up
 * from the width, height and line break mode, and the laid-out lines are then walked to find how
 * many fit. The results (line counts, used size, clip flag and horizontal offset) are stored as
 * fields for the accessors, and the layout is held until the destructor releases it.
 */
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

// Zero, negative, NaN and infinite values all count as no limit.
bool limited(double v) { return v > 0 && std::isfinite(v); }

// Valid UTF-8 without NUL characters (Pango rejects both).
std::string cleanText(std::string_view text) {
  // C0 controls (but tab and line breaks) and DEL go; C1 controls (two bytes) go below.
  std::string noNul(text);
  // First pass: only single-byte characters are removed here, so lead and continuation bytes of
  // multibyte sequences are left for the later passes.
  noNul.erase(std::remove_if(noNul.begin(), noNul.end(),
                             [](char ch) {
                               auto u = static_cast<unsigned char>(ch);
                               return isInvisibleControl(u) && u < 0x80;
                             }),
              noNul.end());
  std::string out;
  out.reserve(noNul.size());
  const gchar* end = nullptr;
  std::string_view rest = noNul;
  while (!rest.empty()) {
    // On failure g_utf8_validate sets end to the first invalid byte; the valid prefix is kept, one
    // U+FFFD replaces that byte, and one byte is skipped, so "a\xFFb" becomes "a", U+FFFD, "b" and
    // the loop always makes progress.
    if (g_utf8_validate(rest.data(), static_cast<gssize>(rest.size()), &end)) {
      out.append(rest);
      break;
    }
    size_t good = static_cast<size_t>(end - rest.data());
    out.append(rest.substr(0, good));
    out.append("\xEF\xBF\xBD");  // U+FFFD for the bad byte
    rest.remove_prefix(good + 1);
  }
  // C1 controls: U+0080..U+009F are C2 80..C2 9F.
  std::string clean;
  clean.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // After the previous pass the text is valid UTF-8, so a 0xC2 byte is always a lead byte and
    // the following byte is its continuation.
    if (static_cast<unsigned char>(out[i]) == 0xC2 && i + 1 < out.size() &&
        static_cast<unsigned char>(out[i + 1]) >= 0x80 && static_cast<unsigned char>(out[i + 1]) <= 0x9F) {
      ++i;
      continue;
    }
    clean += out[i];
  }
  return clean;
}

}  // namespace

TextBlock::TextBlock(const Font& font, std::string_view text, double width, double height, const TextStyle& style) {
  layout_ = pango_layout_new(fonts::context());
  PangoFontDescription* d = fonts::newDescription(*font.data());
  // The layout keeps its own copy of the description, so it is freed right away; the attribute
  // list is likewise unreferenced once the layout holds it.
  pango_layout_set_font_description(layout_, d);
  pango_font_description_free(d);

  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_font_features_new(kNoLigaturesNoKerning));
  if (style.letterSpacing != 0)
    pango_attr_list_insert(
        attrs, pango_attr_letter_spacing_new(static_cast<int>(std::lround(style.letterSpacing * PANGO_SCALE))));
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  switch (style.alignment) {
    case TextAlignment::Left:
      pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
      break;
    case TextAlignment::Center:
      pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::Right:
      pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::Justified:
      // Justified text is left-aligned with Pango's justify flag on.
      pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
      pango_layout_set_justify(layout_, TRUE);
      break;
  }
  if (style.lineSpacing != 0)
    pango_layout_set_spacing(layout_, static_cast<int>(std::lround(style.lineSpacing * PANGO_SCALE)));

  const bool hasWidth = limited(width);
  const bool hasHeight = limited(height);
  const LineBreakMode mode = style.lineBreakMode;
  const bool truncating = mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail ||
                          mode == LineBreakMode::TruncateMiddle;
  // Clip mode never sets a width, so its lines do not wrap; the width is floored so the layout
  // never exceeds the limit.
  if (hasWidth && mode != LineBreakMode::Clip) {
    pango_layout_set_width(layout_, static_cast<int>(std::floor(width * PANGO_SCALE)));
    pango_layout_set_wrap(layout_, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  }
  if (truncating && hasWidth) {
    pango_layout_set_ellipsize(layout_, mode == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                                        : mode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                : PANGO_ELLIPSIZE_END);
    // The ellipsis goes on the last line that fits the height or the line limit.
    double lineH = fonts::metricsOf(*font.data()).lineHeight;
    double limit = hasHeight ? height : 0;
    if (style.maxLines > 0) {
      // Example: maxLines 3, line height 20, spacing 4 gives 3·20 + 2·4 = 68; with a height of 50
      // the smaller, 50, wins.
      double byLines = style.maxLines * lineH + (style.maxLines - 1) * style.lineSpacing;
      limit = limit > 0 ? std::min(limit, byLines) : byLines;
    }
    if (limit > 0) {
      // At least one line; a hair of slack so exact fits are kept.
      limit = std::max(limit, lineH);
      // With limit 50 this sets ceil(50.01 · 1024) = 51211 units.
      pango_layout_set_height(layout_, static_cast<int>(std::ceil((limit + 0.01) * PANGO_SCALE)));
    }
  }

  std::string clean = cleanText(text);
  pango_layout_set_text(layout_, clean.data(), static_cast<int>(clean.size()));

  // Lines that fit: within the line limit and the height (the first line always).
  lineCount_ = pango_layout_get_line_count(layout_);
  PangoLayoutIter* it = pango_layout_get_iter(layout_);
  double usedW = 0, usedH = 0;
  int index = 0;
  do {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    double bottom = (logical.y + logical.height) / double(PANGO_SCALE);
    // A line counts only while every line before it did; the first stops the walk at once when it
    // misses the line limit or ends below the height.
    bool fits =
        index == 0 || ((style.maxLines <= 0 || index < style.maxLines) && (!hasHeight || bottom <= height + 0.01));
    if (!fits) break;
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
    PangoRectangle lineLogical;
    pango_layout_line_get_extents(line, nullptr, &lineLogical);
    usedW = std::max(usedW, lineLogical.width / double(PANGO_SCALE));
    usedH = bottom;
    ++index;
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  visibleLines_ = index;
  // The walk always counts the first line, so empty text is reset to zero lines and zero size
  // here.
  if (clean.empty()) {
    visibleLines_ = 0;
    usedW = 0;
    usedH = 0;
  }
  needsClip_ = visibleLines_ < lineCount_;
  // A line can be wider than the limit in Clip mode or when it has no break point, so the width is
  // capped and drawing clips.
  if (hasWidth && usedW > width) {
    usedW = width;
    needsClip_ = true;
  }
  used_ = Size(usedW, usedH);

  // Unwrapped text aligned within a width: Pango aligns lines to the widest; place that block.
  if (hasWidth && mode == LineBreakMode::Clip) {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    double widest = logical.width / double(PANGO_SCALE);
    if (style.alignment == TextAlignment::Center) xOffset_ = (width - widest) / 2;
    if (style.alignment == TextAlignment::Right) xOffset_ = width - widest;
    if (widest > width) xOffset_ = std::min(0.0, xOffset_);  // overlong lines start at the left edge
    // A centered block wider than the space starts at the left edge.
    if (style.alignment == TextAlignment::Center && widest > width) xOffset_ = 0;
  }
}

TextBlock::~TextBlock() {
  // Releases the reference the constructor obtained from pango_layout_new.
  if (layout_) g_object_unref(layout_);
}

}  // namespace gfx
