// The scripted-input parser on any text: it answers commands or one error naming a line of
// the script, never a line outside it; the error line is short and drives no terminal (what it
// quotes of the script is cut and escaped), and no command carries a NUL (a line holding one is
// refused, not cut short).
#include <algorithm>
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "host/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::text(data, size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  auto parsed = host::parseScript(text);
  if (parsed.error) {
    FUZZ_CHECK(parsed.error->line >= 1 && parsed.error->line <= lines);
    const std::string said = parsed.error->describe();
    FUZZ_CHECK(!said.empty());
    FUZZ_CHECK(said.size() <= 1000);
    for (unsigned char c : said) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    return 0;
  }
  int last = 0;
  for (const auto& command : parsed.commands) {
    FUZZ_CHECK(command.line > last && command.line <= lines);
    last = command.line;
    for (double n : command.numbers) FUZZ_CHECK(std::isfinite(n));
    FUZZ_CHECK(command.text.find('\0') == std::string::npos);
  }
  return 0;
}
