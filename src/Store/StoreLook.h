#pragma once
// Colours, sizes and the page title the store's screens share.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "gfx/Color.h"

// A colour from its hex text ("959595").
inline gfx::Color storeHex(std::string_view text) {
  return UIColorEx::colorWithHexString(text).value_or(gfx::Color::black());
}

// The localized text of a key.
inline std::string storeLocalized(const std::string& key) { return base::Bundle::localizedString(key); }

// A localized format with its "%@" replaced by the value (appended when it has none).
inline std::string storeFormatted(const std::string& format, const std::string& value) {
  const auto at = format.find("%@");
  return at == std::string::npos ? format + value : format.substr(0, at) + value + format.substr(at + 2);
}

// The store's page title (setPageTitle): 20 points in 200, shrunk to fit.
inline constexpr PageTitleStyle kStoreTitleStyle{.fontSize = 20, .width = 200, .shrinkToFit = true};

// Whether an object's key holds a true value: JSON true or a non-zero number.
inline bool storeTrue(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_number() && it->get<double>() != 0;
}

// Whether an object's key holds a false value: JSON false or the number 0.
inline bool storeFalse(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return false;
  if (it->is_boolean()) return !it->get<bool>();
  return it->is_number() && it->get<double>() == 0;
}
