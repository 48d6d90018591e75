/*
 * Both directions derive the key with keyBytes, so keys that share their first 16 bytes act alike.
 * A 20-byte key uses its first 16 bytes, a 5-byte key is followed by 11 zero bytes, and a 33-byte
 * key gives nullopt.
 */
#include "Utilites/NSDataEncryption.h"

#include "base/Crypto.h"

namespace {
std::optional<std::string> keyBytes(std::string_view key) {
  if (key.size() > 32) return std::nullopt;
  std::string k(16, '\0');
  k.replace(0, std::min<size_t>(16, key.size()), key.substr(0, 16));
  return k;
}
}  // namespace

std::optional<std::string> NSDataEncryption::AES256EncryptWithKey(std::string_view data, std::string_view key) {
  auto k = keyBytes(key);
  if (!k) return std::nullopt;
  return base::aes128EcbEncrypt(data, *k);
}

std::optional<std::string> NSDataEncryption::AES256DecryptWithKey(std::string_view data, std::string_view key) {
  auto k = keyBytes(key);
  if (!k) return std::nullopt;
  return base::aes128EcbDecrypt(data, *k);
}
