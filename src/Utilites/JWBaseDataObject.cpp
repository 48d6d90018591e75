/*
 * Reads typed members out of parsed JSON for the data records: member finds a key only inside an
 * object, and each read helper checks the member's JSON type, converts it and writes out only on
 * success, so a caller's default survives a missing or mistyped member.
 */
#include "Utilites/JWBaseDataObject.h"

#include "base/Json.h"

std::optional<std::string> JWBaseDataObject::jsonString() const {
  auto proxy = proxyForJson();
  // A record with no JSON proxy has no text.
  if (!proxy) return std::nullopt;
  return base::writeJson(*proxy);
}

std::optional<nlohmann::json> JWBaseDataObject::parseObject(std::string_view text) {
  auto j = base::parseJsonStrict(text);
  // An array or scalar at the top level is refused, so "[1]" gives nullopt.
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

const nlohmann::json* JWBaseDataObject::member(const Json& dict, const char* key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &*it;
}

bool JWBaseDataObject::readString(const Json& dict, const char* key, std::string& out) {
  auto v = member(dict, key);
  if (!v || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

std::string JWBaseDataObject::stringOf(const Json& dict, const char* key) {
  std::string text;
  // A missing or non-string member leaves text empty.
  readString(dict, key, text);
  return text;
}

bool JWBaseDataObject::readInt(const Json& dict, const char* key, int64_t& out) {
  auto v = member(dict, key);
  if (!v) return false;
  if (v->is_boolean()) {
    out = v->get<bool>() ? 1 : 0;
  } else if (v->is_number_unsigned()) {
    // Beyond the signed range a value cannot be converted: it reads as 0.
    const auto u = v->get<uint64_t>();
    out = u > static_cast<uint64_t>(INT64_MAX) ? 0 : static_cast<int64_t>(u);
  } else if (v->is_number_integer()) {
    out = v->get<int64_t>();
  } else if (v->is_number_float()) {
    const double d = v->get<double>();
    // Floats are cut toward zero, so 3.9 reads 3 and -2.5 reads -2; beyond ±9e18, or NaN, they
    // read 0.
    out = (d > -9.0e18 && d < 9.0e18) ? static_cast<int64_t>(d) : 0;
  } else {
    return false;
  }
  return true;
}

bool JWBaseDataObject::readInt(const Json& dict, const char* key, int& out) {
  int64_t wide = 0;
  if (!readInt(dict, key, wide)) return false;
  // Narrowed by static_cast, so a value beyond int's range does not keep its value.
  out = static_cast<int>(wide);
  return true;
}

bool JWBaseDataObject::readUInt64(const Json& dict, const char* key, uint64_t& out) {
  auto v = member(dict, key);
  if (!v) return false;
  if (v->is_number_unsigned()) {
    out = v->get<uint64_t>();
  } else if (v->is_number_integer()) {
    // A negative integer wraps modulo 2^64: -1 reads 18446744073709551615.
    out = static_cast<uint64_t>(v->get<int64_t>());
  } else if (v->is_number_float()) {
    // A float is cut to its whole part; one that no 64-bit integer holds reads as absent.
    const double d = v->get<double>();
    // NaN goes to the second branch and fails its bound; -1.5 is cut to -1 through int64 and then
    // wraps like a negative integer.
    if (d < 0) {
      if (!(d > -9223372036854775808.0)) return false;
      out = static_cast<uint64_t>(static_cast<int64_t>(d));
    } else {
      if (!(d < 18446744073709551616.0)) return false;
      out = static_cast<uint64_t>(d);
    }
  } else if (v->is_boolean()) {
    out = v->get<bool>() ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

bool JWBaseDataObject::readDouble(const Json& dict, const char* key, double& out) {
  auto v = member(dict, key);
  if (!v) return false;
  if (v->is_boolean()) {
    out = v->get<bool>() ? 1 : 0;
  } else if (v->is_number()) {
    // Integers become doubles, so those past 2^53 may round.
    out = v->get<double>();
  } else {
    return false;
  }
  return true;
}

bool JWBaseDataObject::readBool(const Json& dict, const char* key, bool& out) {
  auto v = member(dict, key);
  if (!v) return false;
  if (v->is_boolean()) {
    out = v->get<bool>();
  } else if (v->is_number()) {
    // Any non-zero number is true: 0.0 reads false and 2 reads true; a string such as "true" is
    // not read.
    out = v->get<double>() != 0;
  } else {
    return false;
  }
  return true;
}

bool JWBaseDataObject::readArray(const Json& dict, const char* key, Json& out) {
  auto v = member(dict, key);
  if (!v || !v->is_array()) return false;
  // The member is copied into out.
  out = *v;
  return true;
}

bool JWBaseDataObject::readObject(const Json& dict, const char* key, Json& out) {
  auto v = member(dict, key);
  if (!v || !v->is_object()) return false;
  out = *v;
  return true;
}
