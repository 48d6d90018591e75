/*
 * Hashes bytes by xoring each into a 64-bit state and multiplying; hashString prints it decimally.
 */
#include "base/Hash.h"

namespace base {

uint64_t fnv1a64(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hashString(std::string_view bytes) { return std::to_string(fnv1a64(bytes)); }

}  // namespace base
