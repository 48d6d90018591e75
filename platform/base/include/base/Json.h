#pragma once
// JSON reading and writing over nlohmann::json (include <nlohmann/json.hpp> to use values).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <nlohmann/json_fwd.hpp>

namespace base {

using Json = nlohmann::json;

// Both readers refuse (nullopt) a document with objects or arrays nested deeper than this.
constexpr int kMaxJsonDepth = 300;

// Strict: one RFC 8259 document; nullopt on any error.
std::optional<Json> parseJsonStrict(std::string_view text);
// Lenient, for files and answers written by others: comments, a UTF-8 byte-order mark,
// text after the first value, raw U+2028/2029, and a lone surrogate escape (replaced by
// U+FFFD instead of failing the whole document). nullopt when no value can be read.
std::optional<Json> parseJsonLenient(std::string_view text);

// How much one document may hold, for answers whose size only a limit keeps sane: a few MB of
// small values become gigabytes of parsed values. Reading stops (nullopt) at the first array
// with more elements, or at the value past the total.
struct JsonLimits {
  size_t maxArrayElements = SIZE_MAX;
  size_t maxValues = SIZE_MAX;
};
std::optional<Json> parseJsonLenient(std::string_view text, const JsonLimits& limits);
// The JSON object kept in a file the program rewrites whole: an empty object when the file
// is missing; when it exists but holds no readable object it is set aside (renamed, logged)
// and an empty object is answered, so defaults never overwrite it.
Json readJsonObjectFile(const std::filesystem::path& path);

// Compact text; invalid UTF-8 in strings is replaced, never thrown.
std::string writeJson(const Json& value);
// Indented text, for files people may read.
std::string writeJsonPretty(const Json& value);

}  // namespace base
