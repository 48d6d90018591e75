#pragma once
// Block ciphers, MD5 and SHA-256, Base64 and hex. Byte strings travel in std::string.
// Cipher failures return nullopt and log one line.
#include <optional>
#include <string>
#include <string_view>

namespace base {

// AES-128 in ECB mode with PKCS7 padding, no IV. `key` must be exactly 16 bytes.
std::optional<std::string> aes128EcbEncrypt(std::string_view data, std::string_view key);
// Fails (nullopt) on a length that is not a multiple of 16 or on bad padding (a wrong key
// usually shows as bad padding).
std::optional<std::string> aes128EcbDecrypt(std::string_view data, std::string_view key);

// Single DES in ECB mode, no IV. `key` must be exactly 8 bytes. Encryption adds PKCS7
// padding; decryption removes it only when `removePadding` (otherwise the input length must be
// a multiple of 8 and the plain blocks come back as they are). Runs through OpenSSL 3's legacy
// provider, which is loaded on first use; nullopt when it is not available.
std::optional<std::string> desEcbEncrypt(std::string_view data, std::string_view key);
std::optional<std::string> desEcbDecrypt(std::string_view data, std::string_view key, bool removePadding);

// MD5 digest as 32 lower-case hex digits.
std::string md5Hex(std::string_view data);
// SHA-256 digest as 64 lower-case hex digits (FIPS 180-4); where two names must never meet (a long
// record name's shortened form), whose values are stored on disk.
std::string sha256Hex(std::string_view data);

// Standard alphabet with "=" padding, no line breaks.
std::string base64Encode(std::string_view data);
// Ignores white space; nullopt on any other character outside the alphabet or bad padding.
std::optional<std::string> base64Decode(std::string_view text);

std::string hexEncode(std::string_view data, bool upperCase = false);
// Pairs of hex digits (either case) to bytes; nullopt on an odd length or a non-hex digit.
std::optional<std::string> hexDecode(std::string_view hex);

}  // namespace base
