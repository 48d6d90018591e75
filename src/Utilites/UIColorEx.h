#pragma once
// Colours from hex text and the theme colours.
#include <optional>
#include <string_view>

#include "gfx/Color.h"

class UIColorEx {
 public:
  // "RRGGBB" (pairs / 255) or "RGB" (digits / 15), alpha 1; nullopt for any other length
  // (a leading "#" is not accepted). Each pair or digit reads its leading hex digits, else 0.
  static std::optional<gfx::Color> colorWithHexString(std::string_view text);
  // The same for a colour the code names itself: `fallback` for a text of the wrong length.
  static gfx::Color colorFromHex(std::string_view text, gfx::Color fallback = gfx::Color::black());
  // One of sixteen fixed colours, uniformly at random.
  static gfx::Color randomColor();
};

class UIColorManage {
 public:
  static gfx::Color getThemeColor();       // "3bb0fa"
  static gfx::Color getTableBackColor();   // "f3edf5"
  static gfx::Color getThemeBlackColor();  // "23272e"
  static gfx::Color getThemeWhiteColor();  // "afb7c5"
  static gfx::Color getSafeReadColor();    // "fffce5"
};
