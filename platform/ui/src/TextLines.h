#pragma once
// Private to ui/: breaking UTF-8 text into lines the way labels and text views show it.
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Font.h"

namespace ui::detail {

// The width of one line of `text` with `kerning` points after each character.
double lineWidth(const gfx::Font& font, std::string_view text, double kerning = 0);
// The lines of `text` within `width`: breaks at "\n", then between words (anywhere in a
// word longer than the line, and between CJK characters). With `maxLines` above 0 the
// text that does not fit ends on the last line, cut by `mode` ("…" for the truncating modes).
std::vector<std::string> breakLines(const gfx::Font& font, std::string_view text, double width, int maxLines,
                                    gfx::LineBreakMode mode, double kerning = 0);
// `text` shortened by `mode` with "…" so that it fits `width` (unchanged when it fits).
std::string truncateLine(const gfx::Font& font, std::string_view text, double width, gfx::LineBreakMode mode,
                         double kerning = 0);

}  // namespace ui::detail
