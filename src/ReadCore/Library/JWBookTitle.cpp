#include "ReadCore/Library/JWBookTitle.h"

bool JWBookTitle::readUInt64(const Json& dict, const char* key, uint64_t& out) {
  if (!dict.is_object()) return false;
  auto it = dict.find(key);
  if (it == dict.end()) return false;
  if (it->is_number_unsigned()) {
    out = it->get<uint64_t>();
  } else if (it->is_number_integer()) {
    out = static_cast<uint64_t>(it->get<int64_t>());
  } else if (it->is_number_float()) {
    double d = it->get<double>();
    out = d < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
  } else if (it->is_boolean()) {
    out = it->get<bool>() ? 1 : 0;
  } else {
    return false;
  }
  return true;
}

void JWBookTitle::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "name", name_);
  readUInt64(dict, "pos", pos_);
  uint64_t bits = 0;
  if (readUInt64(dict, "offset", bits)) offset_ = static_cast<int64_t>(bits);
  double percent = 0;
  if (readDouble(dict, "percent", percent)) percent_ = static_cast<float>(percent);
}

void JWBookTitle::writeEntryKeys(Json& out) const {
  out["name"] = name_;
  out["pos"] = pos_;
  out["offset"] = static_cast<uint64_t>(offset_);
  out["percent"] = static_cast<double>(percent_);
}

std::optional<JWBaseDataObject::Json> JWBookTitle::proxyForJson() const {
  Json out = Json::object();
  writeEntryKeys(out);
  return out;
}
