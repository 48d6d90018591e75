#pragma once
// The string hashes that name files: FNV-1a 64 over the UTF-8 bytes for cached files, SHA-256
// where two names must never meet (a long record name's shortened form). Their values are stored
// on disk and must never change.
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

uint64_t fnv1a64(std::string_view bytes);
// The hash as unsigned decimal text, the form used in file names.
std::string hashString(std::string_view bytes);
// SHA-256 (FIPS 180-4) of the bytes as 64 lower-case hex digits; computed here, so that it never
// depends on a library the system may lack.
std::string sha256Hex(std::string_view bytes);

}  // namespace base
