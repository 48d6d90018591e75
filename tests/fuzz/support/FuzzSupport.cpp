/*
 * Gives every fuzz target its process-wide setting: a scratch folder made on first use and removed
 * at exit, input files written into it, and helpers that cut an input into pieces and abort on a
 * failed property. LLVMFuzzerInitialize runs once before any input. It points the sandbox home
 * into the scratch folder, sets the resource path, the virtual clock and the main thread, and
 * calls the target's setUp last, so setUp finds all of this in place.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <clocale>
#include <fstream>

#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Sandbox.h"

namespace fuzz {
namespace {
namespace fs = std::filesystem;

// A function-local static, so the path exists whenever it is first used. An empty path means no
// folder has been made yet.
fs::path& homeSlot() {
  static fs::path path;
  return path;
}

void removeHome() {
  // The error_code overload keeps a failed removal at exit from throwing.
  std::error_code ec;
  if (!homeSlot().empty()) fs::remove_all(homeSlot(), ec);
}
}  // namespace

const fs::path& home() {
  if (homeSlot().empty()) {
    std::string pattern = (fs::temp_directory_path() / "pelmaro-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern in place, so the buffer itself becomes the
    // folder's path.
    if (!::mkdtemp(pattern.data())) {
      std::perror("fuzz: cannot make a scratch folder");
      std::abort();
    }
    homeSlot() = pattern;
    // Only the call that makes the folder gets here, so removal is registered exactly once.
    std::atexit(removeHome);
  }
  return homeSlot();
}

fs::path writeInput(const std::string& name, std::string_view bytes) {
  fs::path folder = home() / "inputs";
  std::error_code ec;
  // A failure here is ignored; it surfaces as the failed write below.
  fs::create_directories(folder, ec);
  fs::path path = folder / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
  return path;
}

void emptyFolder(const fs::path& folder) {
  std::error_code ec;
  // Stops at the first error, leaving whatever could not be listed or removed.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    fs::remove_all(it->path(), ec);
}

std::vector<std::string_view> split(std::string_view input, std::string_view marker, size_t maxParts) {
  std::vector<std::string_view> parts;
  // Example: split("a|b|c", "|", 2) gives "a" and "b|c". A maxParts of 0 or 1 gives one part, the
  // whole input.
  while (parts.size() + 1 < maxParts) {
    size_t at = input.find(marker);
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + marker.size());
  }
  parts.push_back(input);
  return parts;
}

uint8_t takeByte(std::string_view& input) {
  if (input.empty()) return 0;
  uint8_t b = static_cast<uint8_t>(input.front());
  input.remove_prefix(1);
  return b;
}

void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "fuzz: property failed at %s:%d: %s\n", file, line, condition);
  std::abort();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  base::setMainThread();
  base::Sandbox::setHome(fuzz::home() / "data");
  base::Bundle::setResourcePath(std::filesystem::path(PELMARO_SOURCE_DIR) / "Resources");
  base::Clock::useVirtual(true);
  // A weak symbol the target does not define is null, so it is skipped.
  if (fuzz::setUp) fuzz::setUp();
  return 0;
}
