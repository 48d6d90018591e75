#pragma once
// What a layout pass measures its lines with: the body and title fonts, the width of every
// character of the width tables (U+0000..U+00FF and U+2010..U+2026), the cell that every other
// character takes (the width of "金") and the letter spacing. The layout keeps the set its last
// pass broke lines with, and the pages it hands out draw with that set, whatever the settings
// say by then.
#include <array>
#include <cstdint>

#include "ReadCore/Layout/LineInfo.h"
#include "base/TextCodec.h"
#include "gfx/Font.h"

struct LineFonts {
  static constexpr int kLatinCount = 256;
  static constexpr int kSpecialCount = 23;  // U+2010 .. U+2026
  struct Tables {
    std::array<float, kLatinCount> latin{};
    std::array<float, kSpecialCount> special{};
  };

  gfx::Font font;
  gfx::Font titleFont;
  Tables body;
  Tables title;
  double cell = 0;
  double titleCell = 0;
  int64_t charDistance = 0;

  // The advance of one UTF-16 unit in a line of a kind, letter spacing included. A high
  // surrogate is one cell and a low surrogate 0, so a pair measures one cell.
  double charWidth(char16_t c, LineType lineType) const {
    return lineType == LineTypeTitle ? advance(title, titleCell, charDistance, c)
                                     : advance(body, cell, charDistance, c);
  }
  // One body cell plus the letter spacing; a paragraph's first line is indented by two.
  double mainTextBeginSpace() const { return cell + static_cast<double>(charDistance); }

  // The advance of `c` in one font's tables.
  static double advance(const Tables& t, double cell, int64_t charDistance, char16_t c) {
    const auto spacing = static_cast<double>(charDistance);
    if (c <= 0xFF) return static_cast<double>(t.latin[c]) + spacing;
    if (c >= 0x2010 && c <= 0x2026) return static_cast<double>(t.special[c - 0x2010]) + spacing;
    if (base::isLowSurrogate(c)) return 0;
    return cell + spacing;
  }
};
