#pragma once
// What every fuzz target shares. A target is one source in tests/fuzz/ defining
// LLVMFuzzerTestOneInput; it is linked either with libFuzzer (the clang build of scripts/fuzz)
// or with RunCorpus.cpp, a plain main that feeds it every file of its corpus once (ctest).
//
// Before the first input the process gets a scratch data folder of its own (removed at exit),
// the repository's resources, the virtual clock and this thread as the main thread; then the
// target's own fuzz::setUp runs, if it has one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The scratch data folder of this process.
const std::filesystem::path& home();

// A target's own preparation, when it defines one: run once before the first input, after the
// above is in place, so that its cost (a server started, the font system read) falls on no input
// and so on no input's time limit.
void setUp() __attribute__((weak));

// Writes `bytes` to a file of that name in a scratch folder (replacing it) and returns its path.
std::filesystem::path writeInput(const std::string& name, std::string_view bytes);

// Removes everything below `folder` (keeps the folder).
void emptyFolder(const std::filesystem::path& folder);

// The input as text.
inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Splits `input` at each `marker`, into at most `maxParts` parts (the last takes the rest).
std::vector<std::string_view> split(std::string_view input, std::string_view marker, size_t maxParts);

// Takes the first byte of `input` (0 for an empty input) and drops it from the view.
uint8_t takeByte(std::string_view& input);

[[noreturn]] void fail(const char* condition, const char* file, int line);

}  // namespace fuzz

// A property every input must keep: failing it is a finding, as a crash is.
#define FUZZ_CHECK(condition)                                       \
  do {                                                              \
    if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__); \
  } while (0)

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
