#pragma once
// A colour: red, green, blue and alpha in 0..1, not premultiplied (sRGB, no colour management).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gfx {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  constexpr Color(double r_, double g_, double b_, double a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  // "RRGGBB", "RGB", "RRGGBBAA" (each a hex digit, either case; "RGB" digits /15, pairs /255),
  // with an optional leading "#". Anything else: nullopt.
  static std::optional<Color> fromHex(std::string_view text);
  // 0..255 components.
  static constexpr Color fromRGBA8(int r, int g, int b, int a = 255) {
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  static constexpr Color white(double w, double alpha = 1) { return {w, w, w, alpha}; }

  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static constexpr Color lightGray() { return {2 / 3.0, 2 / 3.0, 2 / 3.0, 1}; }
  static constexpr Color darkGray() { return {1 / 3.0, 1 / 3.0, 1 / 3.0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }

  friend constexpr bool operator==(const Color&, const Color&) = default;
  // Equal within `eps` in every component.
  bool nearlyEquals(const Color& o, double eps = 1.0 / 512) const;

  constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  constexpr bool isClear() const { return a <= 0; }
  constexpr bool isOpaque() const { return a >= 1; }
  // Native-endian 0xAARRGGBB, premultiplied, each component rounded (the pixel format of images).
  uint32_t premultipliedARGB() const;
  static Color fromPremultipliedARGB(uint32_t pixel);
  std::string toHex() const;  // "RRGGBBAA" in lower case, for logs and test messages
};

}  // namespace gfx
