/*
 * Provides AES-128-ECB and DES-ECB encryption, MD5 and SHA-256 hex digests, and base64 and hex
 * coding. The OpenSSL functions are bound at run time from libcrypto the first time crypto() is
 * called. Every cipher and digest entry point logs a line and returns nullopt or an empty string
 * when the library or a symbol is missing. The ciphers share runCipher, which sets up a context,
 * runs one update step and one final step, and trims the output to what was written. DES also
 * loads the legacy and default providers once per process.
 */
#include "base/Crypto.h"

#include <memory>
#include <mutex>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "base/Log.h"
#include "base/LoadedLibrary.h"

namespace base {
namespace {

// libcrypto, loaded on first use: it is the largest library a program of ours would map at
// start (some 21,000 relocations and its own set-up), and most runs never encrypt or hash.
constexpr const char* kCryptoSoname = "libcrypto.so.3";

struct CryptoLibrary {
  decltype(&::EVP_CIPHER_CTX_new) cipherCtxNew = nullptr;
  decltype(&::EVP_CIPHER_CTX_free) cipherCtxFree = nullptr;
  decltype(&::EVP_CipherInit_ex) cipherInit = nullptr;
  decltype(&::EVP_CIPHER_CTX_set_padding) cipherCtxSetPadding = nullptr;
  decltype(&::EVP_CIPHER_CTX_get_block_size) cipherCtxBlockSize = nullptr;
  decltype(&::EVP_CipherUpdate) cipherUpdate = nullptr;
  decltype(&::EVP_CipherFinal_ex) cipherFinal = nullptr;
  decltype(&::EVP_CIPHER_fetch) cipherFetch = nullptr;
  decltype(&::EVP_CIPHER_free) cipherFree = nullptr;
  decltype(&::EVP_aes_128_ecb) aes128Ecb = nullptr;
  decltype(&::EVP_Digest) digest = nullptr;
  decltype(&::EVP_md5) md5 = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::OSSL_PROVIDER_load) providerLoad = nullptr;
  bool loaded = false;
};

CryptoLibrary loadCrypto() {
  CryptoLibrary lib;
  // When the library does not open, the table returned keeps loaded false, and crypto() then
  // yields null.
  const detail::LoadedLibrary library(kCryptoSoname, "crypto");
  if (!library.isOpen()) return lib;
  // Every symbol is bound even after one fails, and loaded is true only when all of them bound.
  bool ok = true;
  ok &= library.bind("EVP_CIPHER_CTX_new", lib.cipherCtxNew);
  ok &= library.bind("EVP_CIPHER_CTX_free", lib.cipherCtxFree);
  ok &= library.bind("EVP_CipherInit_ex", lib.cipherInit);
  ok &= library.bind("EVP_CIPHER_CTX_set_padding", lib.cipherCtxSetPadding);
  ok &= library.bind("EVP_CIPHER_CTX_get_block_size", lib.cipherCtxBlockSize);
  ok &= library.bind("EVP_CipherUpdate", lib.cipherUpdate);
  ok &= library.bind("EVP_CipherFinal_ex", lib.cipherFinal);
  ok &= library.bind("EVP_CIPHER_fetch", lib.cipherFetch);
  ok &= library.bind("EVP_CIPHER_free", lib.cipherFree);
  ok &= library.bind("EVP_aes_128_ecb", lib.aes128Ecb);
  ok &= library.bind("EVP_Digest", lib.digest);
  ok &= library.bind("EVP_md5", lib.md5);
  ok &= library.bind("EVP_sha256", lib.sha256);
  ok &= library.bind("OSSL_PROVIDER_load", lib.providerLoad);
  lib.loaded = ok;
  return lib;
}

// The library, loaded once from any thread; null when it cannot be (said once in the log).
const CryptoLibrary* crypto() {
  // A function-local static is initialised once even when threads race, so loading runs at most
  // once per process.
  static const CryptoLibrary lib = loadCrypto();
  return lib.loaded ? &lib : nullptr;
}

struct CipherContextFree {
  // These deleters are only used on objects made through the table, after crypto() has returned it
  // non-null.
  void operator()(EVP_CIPHER_CTX* c) const { crypto()->cipherCtxFree(c); }
};
struct CipherFree {
  void operator()(EVP_CIPHER* c) const { crypto()->cipherFree(c); }
};

// Single DES lives only in the legacy provider in OpenSSL 3; loading it replaces the implicit
// default provider, so the default one is loaded explicitly as well. Both stay loaded for the
// process.
bool loadLegacyProvider() {
  static std::once_flag once;
  static OSSL_PROVIDER* legacy = nullptr;
  static OSSL_PROVIDER* fallback = nullptr;
  // call_once means a failed provider load is not retried; later calls keep returning false.
  std::call_once(once, [] {
    legacy = crypto()->providerLoad(nullptr, "legacy");
    fallback = crypto()->providerLoad(nullptr, "default");
  });
  return legacy != nullptr && fallback != nullptr;
}

std::optional<std::string> runCipher(const EVP_CIPHER* cipher, std::string_view data, std::string_view key,
                                     bool encrypt, bool padding, const char* what) {
  const CryptoLibrary& c = *crypto();
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(c.cipherCtxNew());
  // No key length is passed: checkKey has already held the key to the cipher's size. ECB takes no
  // IV, so none is given.
  if (!ctx || !c.cipherInit(ctx.get(), cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                            encrypt ? 1 : 0)) {
    logError(std::string("crypto: cannot set up ") + what);
    return std::nullopt;
  }
  // With padding off, the input must be a whole number of blocks or the final step fails; a
  // decryption with padding off keeps the padding bytes in its output.
  c.cipherCtxSetPadding(ctx.get(), padding ? 1 : 0);
  const int block = c.cipherCtxBlockSize(ctx.get());
  // One extra block of room covers the padding added on encryption, e.g. 20 bytes of AES input
  // give 32 bytes out, within a 36-byte buffer.
  std::string out(data.size() + static_cast<std::size_t>(block), '\0');
  int written = 0, tail = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (!c.cipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size())) ||
      !c.cipherFinal(ctx.get(), outBytes + written, &tail)) {
    logError(std::string("crypto: ") + what + (encrypt ? " encryption" : " decryption") +
             " failed (wrong key, length or padding)");
    return std::nullopt;
  }
  // written plus tail counts only the real output bytes, so the spare room, and on padded
  // decryption the stripped padding, are cut off here.
  out.resize(static_cast<std::size_t>(written + tail));
  return out;
}

bool checkKey(std::string_view key, std::size_t size, const char* what) {
  if (key.size() == size) return true;
  logError(std::string("crypto: ") + what + " key must be " + std::to_string(size) + " bytes, got " +
           std::to_string(key.size()));
  return false;
}

std::optional<std::string> des(std::string_view data, std::string_view key, bool encrypt, bool padding) {
  // The key length is checked before the library is loaded, so a wrong key never opens libcrypto.
  if (!checkKey(key, 8, "DES") || !crypto()) return std::nullopt;
  if (!loadLegacyProvider()) {
    logError("crypto: OpenSSL legacy provider not available, DES cannot run");
    return std::nullopt;
  }
  // The cipher is fetched by name from the loaded providers, and the unique_ptr frees it after the
  // cipher has run.
  std::unique_ptr<EVP_CIPHER, CipherFree> cipher(crypto()->cipherFetch(nullptr, "DES-ECB", nullptr));
  if (!cipher) {
    logError("crypto: DES-ECB not offered by OpenSSL");
    return std::nullopt;
  }
  return runCipher(cipher.get(), data, key, encrypt, padding, "DES");
}

// Index i holds the character for the 6-bit value i.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::optional<std::string> aes128EcbEncrypt(std::string_view data, std::string_view key) {
  if (!checkKey(key, 16, "AES-128") || !crypto()) return std::nullopt;
  return runCipher(crypto()->aes128Ecb(), data, key, true, true, "AES-128");
}

std::optional<std::string> aes128EcbDecrypt(std::string_view data, std::string_view key) {
  if (!checkKey(key, 16, "AES-128") || !crypto()) return std::nullopt;
  return runCipher(crypto()->aes128Ecb(), data, key, false, true, "AES-128");
}

std::optional<std::string> desEcbEncrypt(std::string_view data, std::string_view key) {
  return des(data, key, true, true);
}

std::optional<std::string> desEcbDecrypt(std::string_view data, std::string_view key, bool removePadding) {
  return des(data, key, false, removePadding);
}

namespace {
// The digest `algorithm` picks of the library's (MD5, SHA-256) as lower-case hex; empty, said in
// the log, when the library cannot give it.
std::string digestHex(std::string_view data, const EVP_MD* (*CryptoLibrary::*algorithm)(), const char* name) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const CryptoLibrary* c = crypto();
  if (!c || !c->digest(data.data(), data.size(), digest, &length, (c->*algorithm)(), nullptr)) {
    logError(std::string("crypto: ") + name + " failed");
    return {};
  }
  return hexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}
}  // namespace

std::string md5Hex(std::string_view data) { return digestHex(data, &CryptoLibrary::md5, "MD5"); }

std::string sha256Hex(std::string_view data) { return digestHex(data, &CryptoLibrary::sha256, "SHA-256"); }

std::string base64Encode(std::string_view data) {
  std::string out;
  // Four characters for each started group of 3 bytes, e.g. 5 bytes give 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(data[k]); };
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes form a 24-bit group, which is cut into four 6-bit indices.
    const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
    out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], kBase64[v & 63]};
  }
  // One leftover byte gives two characters and two '='; two leftover bytes give three characters
  // and one '='.
  if (data.size() - i == 1) {
    const unsigned v = byte(i) << 16;
    out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], '=', '='};
  } else if (data.size() - i == 2) {
    const unsigned v = (byte(i) << 16) | (byte(i + 1) << 8);
    out += {kBase64[v >> 18], kBase64[(v >> 12) & 63], kBase64[(v >> 6) & 63], '='};
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0, padding = 0;
  std::size_t symbols = 0;
  for (const char c : text) {
    // Whitespace is skipped anywhere, so text split over lines decodes.
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      ++symbols;
      continue;
    }
    // Once any '=' has been seen, a later symbol is refused.
    if (padding > 0) return std::nullopt;  // data after padding
    int value;
    if (c >= 'A' && c <= 'Z')
      value = c - 'A';
    else if (c >= 'a' && c <= 'z')
      value = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      value = c - '0' + 52;
    else if (c == '+')
      value = 62;
    else if (c == '/')
      value = 63;
    else
      return std::nullopt;
    ++symbols;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    // Whenever 8 or more bits are buffered, the top 8 leave as a byte. Only the bits just below
    // the count are read, so the high bits lost to shifting do not matter. Two symbols give 12
    // bits: one byte, and 4 bits that are dropped.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Padding counts toward the multiple of four, so unpadded text whose length is 2 or 3 modulo 4
  // is refused.
  if (symbols % 4 != 0 || padding > 2) return std::nullopt;
  return out;
}

std::string hexEncode(std::string_view data, bool upperCase) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (const char ch : data) {
    const auto c = static_cast<unsigned char>(ch);
    // The high nibble comes first, e.g. byte 0x3A gives "3a".
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::optional<std::string> hexDecode(std::string_view hex) {
  // An odd length is refused before any decoding.
  if (hex.size() % 2 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = value(hex[i]), lo = value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // e.g. "Ff" gives the byte 255.
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

}  // namespace base
