#pragma once
// The string hash that names cached files: FNV-1a 64 over the UTF-8 bytes.
// Its values are stored on disk and must never change.
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

uint64_t fnv1a64(std::string_view bytes);
// The hash as unsigned decimal text, the form used in file names.
std::string hashString(std::string_view bytes);

}  // namespace base
