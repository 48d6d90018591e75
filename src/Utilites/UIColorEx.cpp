/*
 * Turns hex text into colours: colorFromHex and the theme getters go through colorWithHexString,
 * and randomColor picks from a fixed table of the same form.
 */
#include "Utilites/UIColorEx.h"

#include <random>
#include <string>

#include "Utilites/NSStringEx.h"

gfx::Color UIColorEx::colorFromHex(std::string_view text, gfx::Color fallback) {
  return colorWithHexString(text).value_or(fallback);
}

std::optional<gfx::Color> UIColorEx::colorWithHexString(std::string_view text) {
  if (text.size() == 6) {
    // Each two-digit pair becomes a channel over 255: "FF8000" gives 1, 128/255 ≈ 0.502 and 0.
    auto pair = [&](size_t i) { return NSStringHex::integerValueFromHex(text.substr(i, 2)) / 255.0; };
    return gfx::Color(pair(0), pair(2), pair(4), 1);
  }
  if (text.size() == 3) {
    // A single digit spans 0..15, so "F80" gives 1, 8/15 ≈ 0.533 and 0.
    auto digit = [&](size_t i) { return NSStringHex::integerValueFromHex(text.substr(i, 1)) / 15.0; };
    return gfx::Color(digit(0), digit(1), digit(2), 1);
  }
  return std::nullopt;
}

gfx::Color UIColorEx::randomColor() {
  static const char* kColors[] = {"8AB0FD", "303F1B", "996DAA", "104714", "60B4BD", "A32105", "6CB01C", "AC6AA6",
                                  "4BD78F", "92BB61", "3B7667", "2F5B0E", "27E0A9", "BE131F", "33B2B1", "948DE3"};
  // One engine per thread, seeded once, so concurrent callers never share its state.
  static thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, 15);
  // Every table entry has six characters, so the optional always holds a colour here; the range
  // 0..15 matches the sixteen entries.
  return *colorWithHexString(kColors[pick(rng)]);
}

gfx::Color UIColorManage::getThemeColor() { return *UIColorEx::colorWithHexString("3bb0fa"); }
gfx::Color UIColorManage::getTableBackColor() { return *UIColorEx::colorWithHexString("f3edf5"); }
gfx::Color UIColorManage::getThemeBlackColor() { return *UIColorEx::colorWithHexString("23272e"); }
gfx::Color UIColorManage::getThemeWhiteColor() { return *UIColorEx::colorWithHexString("afb7c5"); }
gfx::Color UIColorManage::getSafeReadColor() { return *UIColorEx::colorWithHexString("fffce5"); }
