/*
 * Converts colors between doubles in 0..1 and 8-bit forms: hex text in, premultiplied ARGB both
 * ways, and lowercase rrggbbaa text out, with every 8-bit value clamped and rounded by channel.
 */
#include "gfx/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Clamps before rounding, so 1.2 gives 255 and 0.5 gives 128.
uint32_t channel(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<uint32_t>(std::lround(v * 255.0));
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  int d[8];
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    d[i] = hexDigit(text[i]);
    if (d[i] < 0) return std::nullopt;
  }
  // Single digits scale by 15 and pairs by 255: "f80" gives green 8/15, "ff8000" gives green
  // 128/255.
  if (text.size() == 3) return Color(d[0] / 15.0, d[1] / 15.0, d[2] / 15.0, 1);
  auto pair = [&](int i) { return (d[2 * i] * 16 + d[2 * i + 1]) / 255.0; };
  return Color(pair(0), pair(1), pair(2), text.size() == 8 ? pair(3) : 1.0);
}

bool Color::nearlyEquals(const Color& o, double eps) const {
  return std::fabs(r - o.r) <= eps && std::fabs(g - o.g) <= eps && std::fabs(b - o.b) <= eps &&
         std::fabs(a - o.a) <= eps;
}

uint32_t Color::premultipliedARGB() const {
  double al = std::clamp(a, 0.0, 1.0);
  // Red 1 at alpha 0.5 packs as 0x80800000.
  return (channel(al) << 24) | (channel(r * al) << 16) | (channel(g * al) << 8) | channel(b * al);
}

Color Color::fromPremultipliedARGB(uint32_t p) {
  uint32_t a8 = p >> 24;
  if (a8 == 0) return clear();
  double al = a8 / 255.0;
  // Divides by alpha, capped at 1; zero alpha returned clear above, so this never divides by zero.
  auto un = [&](uint32_t v) { return std::min(1.0, (v & 0xff) / 255.0 / al); };
  return Color(un(p >> 16), un(p >> 8), un(p), al);
}

std::string Color::toHex() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", channel(r), channel(g), channel(b), channel(a));
  return buf;
}

}  // namespace gfx
