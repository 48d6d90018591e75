#pragma once
// Colours, sizes and the page title the store's screens share.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Utilites/UIColorEx.h"
#include "base/Bundle.h"
#include "gfx/Color.h"

namespace ui {
class ViewController;
}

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

// The store's page title as the page's title view: white bold 20-point text centred in 200 by
// 34 points, shrunk to fit.
void setStoreTitle(ui::ViewController& page, const std::string& title);
// The text of that title view; empty without one.
std::string storeTitle(ui::ViewController& page);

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
