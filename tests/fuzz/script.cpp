// The scripted-input parser on any text: it answers commands or one error naming a line of
// the script, never a line outside it.
#include <algorithm>
#include <cmath>

#include "FuzzSupport.h"
#include "host/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = fuzz::text(data, size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  auto parsed = host::parseScript(text);
  if (parsed.error) {
    FUZZ_CHECK(parsed.error->line >= 1 && parsed.error->line <= lines);
    FUZZ_CHECK(!parsed.error->describe().empty());
    return 0;
  }
  int last = 0;
  for (const auto& command : parsed.commands) {
    FUZZ_CHECK(command.line > last && command.line <= lines);
    last = command.line;
    for (double n : command.numbers) FUZZ_CHECK(std::isfinite(n));
  }
  return 0;
}
