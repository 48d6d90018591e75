/*
 * Reads and writes the four JSON keys of a contents entry; missing keys leave current values, and
 * writeEntryKeys lets subclasses add their own keys.
 */
#include "ReadCore/Library/JWBookTitle.h"

void JWBookTitle::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "name", name_);
  readUInt64(dict, "pos", pos_);
  uint64_t bits = 0;
  // An offset of -1 is stored as 18446744073709551615 and cast back to -1 here.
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
