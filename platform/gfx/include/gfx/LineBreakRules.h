#pragma once
// The line-start rule of Chinese text that every line breaker applies (the reading core's and
// the labels' and text views'): punctuation that closes or follows text never begins a line.

namespace gfx {

// ASCII punctuation ("!" to "/"), general punctuation (dashes to the ellipsis), CJK symbols
// and punctuation (、。〈〉「」 …) and the full-width forms (，！？ …).
inline bool mayNotBeginLine(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x2010 && c <= 0x2026) || (c >= 0x3001 && c <= 0x303F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

}  // namespace gfx
