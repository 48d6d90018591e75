/*
 * Wraps the base cipher and codec helpers: keys are fitted to DES's 8 bytes, cipher output becomes
 * hex, and hex input is decoded, deciphered and checked as UTF-8 before it is returned.
 */
#include "Utilites/DesUtil.h"

#include "base/Crypto.h"
#include "base/TextCodec.h"

namespace {
std::string desKey(std::string_view key) {
  // Cuts or zero-fills the key to exactly 8 bytes: "abc" becomes "abc" plus five zero bytes, and a
  // 12-byte key keeps its first 8.
  std::string k(8, '\0');
  k.replace(0, std::min<size_t>(8, key.size()), key.substr(0, 8));
  return k;
}
std::string_view upToZero(std::string_view bytes) {
  auto z = bytes.find('\0');
  return z == std::string_view::npos ? bytes : bytes.substr(0, z);
}
}  // namespace

std::optional<std::string> DesUtil::encryptUseDESWithData(std::string_view data, std::string_view key) {
  auto out = base::desEcbEncrypt(data, desKey(key));
  if (!out || out->size() > 1024) return std::nullopt;
  return base::hexEncode(*out, true);
}

std::optional<std::string> DesUtil::encryptUseDES(std::string_view text, std::string_view key) {
  return encryptUseDESWithData(text, key);
}

std::optional<std::string> DesUtil::decryptUseDES(std::string_view hex, std::string_view key) {
  auto bytes = base::hexDecode(hex);
  if (!bytes) return std::nullopt;
  auto plain = base::desEcbDecrypt(*bytes, desKey(key), false);
  if (!plain || !base::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

std::string ConverUtil::base64Encoding(std::string_view data) {
  std::string plain = base::base64Encode(data), out;
  // 130 Base64 characters come out as 60, a blank, 60, a blank and 10.
  for (size_t i = 0; i < plain.size(); i += 60) {
    if (i > 0) out += ' ';
    out += plain.substr(i, 60);
  }
  return out;
}

// Bytes after the first zero are dropped: "A", zero, "B" gives "41".
std::string ConverUtil::parseByte2HexString(std::string_view bytes) { return base::hexEncode(upToZero(bytes), false); }

std::string ConverUtil::parseByteArray2HexString(std::string_view bytes) {
  return base::hexEncode(upToZero(bytes), true);
}

std::optional<std::string> ConverUtil::parseHexToByteArray(std::string_view hex) { return base::hexDecode(hex); }
