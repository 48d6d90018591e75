#pragma once
// The small text helpers that many files need: suffixes, ASCII case, leading integers, the
// percent texts of the reading screens and the shelves, path comparison by hash, and the
// localized texts of the screens.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace textutil {

bool endsWith(std::string_view s, std::string_view tail);
// `tail` given in lower case; the end of `s` compared without regard to ASCII case.
bool endsWithNoCase(std::string_view s, std::string_view lowerTail);
// ASCII letters lower-cased, every other byte as it is.
std::string lower(std::string_view s);

// The integer at the start of a text (after white space, with an optional sign); 0 without
// digits. Reading stops before a digit that could take it out of the 64-bit range.
int64_t integerValue(std::string_view text);
// A JSON number cut to an integer (0 beyond the 64-bit range), or a text read as above; 0 for
// anything else.
int64_t integerValueOfJson(const nlohmann::json& value);

// "12.34%" and, as the reading screen's status line writes it, "12.34 %".
std::string percentText(double percent);
std::string spacedPercentText(double percent);

// Whether two texts (book paths) have the same 64-bit hash, as the library compares them.
bool sameHash(const std::string& a, const std::string& b);

// The text of `key` in Resources/Localizable.json; the key itself when missing.
std::string localized(const std::string& key);
// `format` with its first "%@" replaced by `value` (as it is when it has none).
std::string formatted(const std::string& format, const std::string& value);

}  // namespace textutil
