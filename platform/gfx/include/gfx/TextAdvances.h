#pragma once
// The advance of every character of a UTF-8 string, measured in one pass, for breaking text
// into lines without measuring any part of it again.
#include <cstddef>
#include <string_view>
#include <vector>

#include "gfx/Font.h"

namespace gfx {

// The characters of a UTF-8 string as Font::advance(utf8) reads them (a bad sequence is
// U+FFFD), each with the byte offset where it starts and its advance: a sum of the advances of
// a run of them, taken in order from 0, is Font::advance() of that part of the string.
struct CharAdvances {
  std::vector<std::size_t> offsets;
  std::vector<double> widths;
};
CharAdvances advancesOf(const Font& font, std::string_view utf8);

}  // namespace gfx
