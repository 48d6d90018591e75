#pragma once
// Colours and sizes the store's screens share.
#include <string_view>

#include <nlohmann/json.hpp>

#include "Utilites/UIColorEx.h"
#include "gfx/Color.h"

// A colour from its hex text ("959595").
inline gfx::Color storeHex(std::string_view text) {
  return UIColorEx::colorWithHexString(text).value_or(gfx::Color::black());
}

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
