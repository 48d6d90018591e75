// A label's line breaking on long paragraphs: the input (after three bytes choosing the width,
// the number of lines and the break mode) is repeated into a text of at least 60,000 bytes, as a
// server's book introduction may be, and broken into lines. Breaking is linear in the text, so
// any input stays well within the fuzzer's time limit. Every line of unbounded word wrap fits
// the width unless it holds one character; a bounded label shows at most its lines.
//
// Every character is on exactly one line, in order, with only the spaces at a break and the line
// feeds left out. That holds for the characters the font draws: each byte of the input that is
// not part of a well-formed sequence is drawn as U+FFFD, while the lines count characters by
// their first bytes (stray continuation bytes go with the character after them), so a run of
// bad bytes is one unbreakable piece however wide its marks are. A line the label cannot hold
// even one such piece of is cut by the label's mode, as a single line too wide is. So the
// property is checked on the text as the font reads it, in a label at least as wide as its
// widest character (on a shorter repetition of the input: the breaking is the same).
#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "gfx/Font.h"
#include "gfx/TextAdvances.h"
#include "ui/Label.h"

namespace {

constexpr size_t kLongText = 60000;
// The text the order of the lines is checked on: the input repeated, long enough for many lines.
constexpr size_t kCheckedText = 4000;

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// `text` as the font reads it: every character that is not a well-formed sequence (a single
// byte of 0x80 or above) becomes U+FFFD.
std::string asDrawn(const gfx::Font& font, const std::string& text) {
  const gfx::CharAdvances chars = gfx::advancesOf(font, text);
  std::string out;
  for (size_t i = 0; i < chars.offsets.size(); ++i) {
    const size_t from = chars.offsets[i];
    const size_t to = i + 1 < chars.offsets.size() ? chars.offsets[i + 1] : text.size();
    if (to - from == 1 && static_cast<unsigned char>(text[from]) >= 0x80)
      out += "\xEF\xBF\xBD";
    else
      out.append(text, from, to - from);
  }
  return out;
}

// The text without spaces and line feeds.
std::string inked(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n') out += c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::text(data, size);
  const double width = 8 + fuzz::takeByte(input);
  const int lines = fuzz::takeByte(input) % 5;
  const auto mode = static_cast<gfx::LineBreakMode>(fuzz::takeByte(input) % 6);
  if (input.empty()) return 0;
  std::string text;
  while (text.size() < kLongText) text += input;

  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, width, 1e9));
  label->setNumberOfLines(0);
  label->setText(text);
  const auto all = label->displayedLines();
  for (const auto& line : all) FUZZ_CHECK(label->font().advance(line) <= width || codePoints(line) <= 1);

  // Every character on exactly one line, in order.
  std::string checked;
  while (checked.size() < kCheckedText) checked += input;
  const std::string drawn = asDrawn(label->font(), checked);
  const gfx::CharAdvances chars = gfx::advancesOf(label->font(), drawn);
  const double widest = chars.widths.empty() ? 0 : *std::max_element(chars.widths.begin(), chars.widths.end());
  auto wide = std::make_shared<ui::Label>(gfx::Rect(0, 0, std::max(width, widest), 1e9));
  wide->setNumberOfLines(0);
  wide->setLineBreakMode(mode);
  wide->setText(drawn);
  std::string joined;
  for (const auto& line : wide->displayedLines()) {
    FUZZ_CHECK(line.find('\n') == std::string::npos);
    joined += line;
  }
  FUZZ_CHECK(inked(joined) == inked(drawn));

  auto bounded = std::make_shared<ui::Label>(gfx::Rect(0, 0, width, 60));
  bounded->setNumberOfLines(lines);
  bounded->setLineBreakMode(mode);
  bounded->setText(text);
  const auto shown = bounded->displayedLines();
  FUZZ_CHECK(lines == 0 || shown.size() <= static_cast<size_t>(lines));
  bounded->sizeThatFits({width, 0});
  return 0;
}
