#pragma once
// AES-128 (ECB, PKCS7) of byte strings with a text key: the key is the first 16 bytes of the
// key's UTF-8 bytes, zero-filled when shorter. Keys longer than 32 bytes are refused.
#include <optional>
#include <string>
#include <string_view>

class NSDataEncryption {
 public:
  static std::optional<std::string> AES256EncryptWithKey(std::string_view data, std::string_view key);
  static std::optional<std::string> AES256DecryptWithKey(std::string_view data, std::string_view key);
};
