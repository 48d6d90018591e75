// A label's line breaking on long paragraphs: the input (after three bytes choosing the width,
// the number of lines and the break mode) is repeated into a text of at least 60,000 bytes, as a
// server's book introduction may be, and broken into lines. Breaking is linear in the text, so
// any input stays well within the fuzzer's time limit. Every line of unbounded word wrap fits
// the width unless it holds one character; a bounded label shows at most its lines.
#include <string>

#include "FuzzSupport.h"
#include "gfx/Font.h"
#include "ui/Label.h"

namespace {

constexpr size_t kLongText = 60000;

size_t codePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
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

  auto bounded = std::make_shared<ui::Label>(gfx::Rect(0, 0, width, 60));
  bounded->setNumberOfLines(lines);
  bounded->setLineBreakMode(mode);
  bounded->setText(text);
  const auto shown = bounded->displayedLines();
  FUZZ_CHECK(lines == 0 || shown.size() <= static_cast<size_t>(lines));
  bounded->sizeThatFits({width, 0});
  return 0;
}
