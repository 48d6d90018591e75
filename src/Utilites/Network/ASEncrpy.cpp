/*
 * Scrambles and unscrambles text by shifting each printable byte ('!'..'~', 94 values) by an
 * amount that grows with its position: the base factor times the length, plus the index times the
 * step. strEncrypt uses the fixed step and appends a trailer byte that encodes it; deStrEncrypt
 * reads the step back from the trailer.
 */
#include "Utilites/Network/ASEncrpy.h"

#include "base/Settings.h"
#include "base/TextCodec.h"

namespace {
constexpr int64_t kAlphabet = 94;
constexpr unsigned char kFirst = '!';
constexpr unsigned char kLast = '~';

// Gives a remainder in 0..m-1 even when a is negative: -3 mod 94 is 91.
int64_t positiveMod(int64_t a, int64_t m) {
  int64_t r = a % m;
  return r < 0 ? r + m : r;
}
}  // namespace

ASEncrpy::Values ASEncrpy::values() {
  Values v;
  v.baseFactor = static_cast<int64_t>(base::Settings::number("scrambler_base_factor", 3));
  v.trailerOffset = static_cast<int64_t>(base::Settings::number("scrambler_trailer_offset", 17));
  v.fixedStep = static_cast<int64_t>(base::Settings::number("scrambler_fixed_step", 5));
  // Negative values would leave the alphabet; they fall back to the defaults.
  Values d;
  if (v.baseFactor < 0) v.baseFactor = d.baseFactor;
  if (v.trailerOffset < 0) v.trailerOffset = d.trailerOffset;
  if (v.fixedStep < 0) v.fixedStep = d.fixedStep;
  return v;
}

std::optional<std::string> ASEncrpy::deStrEncrypt(std::string_view text) { return deStrEncrypt(text, values()); }
std::string ASEncrpy::strEncrypt(std::string_view text) { return strEncrypt(text, values()); }

std::optional<std::string> ASEncrpy::deStrEncrypt(std::string_view text, const Values& v) {
  if (text.empty()) return std::string();
  auto trailer = static_cast<unsigned char>(text.back());
  // Undoes the trailer: with the defaults the trailer is '7', and (55 - 33 - 17) mod 94 gives step
  // 5.
  int64_t step = positiveMod(static_cast<int64_t>(trailer) - kFirst - v.trailerOffset, kAlphabet);
  std::string out(text.substr(0, text.size() - 1));
  const int64_t m = static_cast<int64_t>(out.size());
  // m excludes the trailer, so it equals the n that strEncrypt used for its base.
  const int64_t base = v.baseFactor * m;
  for (int64_t i = 0; i < m; ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c < kFirst || c > kLast) continue;
    int64_t p = c - kFirst;
    int64_t s = base + i * step;
    // This mirrors strEncrypt's wrap. '}' (p 92) shifted by 3 became '#' (p 2); here s 3 exceeds
    // p, so q is 93 - 1 = 92, which gives '}' again.
    int64_t q = s <= p ? p - s : (kAlphabet - 1) - positiveMod(s - p, kAlphabet);
    out[i] = static_cast<char>(kFirst + q);
  }
  // Only validates the unscrambled bytes as UTF-8; the bytes themselves are what is returned.
  if (!base::decodeToUtf8(out, base::TextEncoding::Utf8)) return std::nullopt;
  return out;
}

std::string ASEncrpy::strEncrypt(std::string_view text, const Values& v) {
  std::string out(text);
  const int64_t n = static_cast<int64_t>(out.size());
  const int64_t base = v.baseFactor * n;
  for (int64_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c < kFirst || c > kLast) continue;
    int64_t p = c - kFirst;
    int64_t t = base + i * v.fixedStep;
    // Example with the defaults: "A" (p 32), n 1, t 3 gives q 35, which is 'D'. The trailer is '!'
    // + 22, which is '7', so "A" becomes "D7".
    int64_t q = p + t <= kAlphabet - 1 ? p + t : positiveMod(p + t - (kAlphabet - 1), kAlphabet);
    out[i] = static_cast<char>(kFirst + q);
  }
  out.push_back(static_cast<char>(kFirst + positiveMod(v.fixedStep + v.trailerOffset, kAlphabet)));
  return out;
}
