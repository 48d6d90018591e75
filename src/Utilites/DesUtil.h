#pragma once
// DES text ciphers and byte/hex/Base64 conversions (kept for the older editions' callers).
#include <optional>
#include <string>
#include <string_view>

class DesUtil {
 public:
  // DES-ECB with PKCS7 padding, key = the first 8 bytes of the key text (zero-filled),
  // as upper-case hex; nullopt when the cipher text would pass 1024 bytes.
  static std::optional<std::string> encryptUseDES(std::string_view text, std::string_view key);
  static std::optional<std::string> encryptUseDESWithData(std::string_view data, std::string_view key);
  // Hex to bytes, deciphered without removing padding, read as UTF-8.
  static std::optional<std::string> decryptUseDES(std::string_view hex, std::string_view key);
};

class ConverUtil {
 public:
  // Standard Base64 with "=" padding and a blank after every 60 characters.
  static std::string base64Encoding(std::string_view data);
  static std::string base64EncodingWithString(std::string_view text) { return base64Encoding(text); }
  // Two hex digits per byte up to the first zero byte (lower / upper case).
  static std::string parseByte2HexString(std::string_view bytes);
  static std::string parseByteArray2HexString(std::string_view bytes);
  static std::optional<std::string> parseHexToByteArray(std::string_view hex);
};
