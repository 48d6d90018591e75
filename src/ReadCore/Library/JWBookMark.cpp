/*
 * Extends the contents entry's JSON reading and writing with the mark's "time" and "section" keys,
 * leaving the four shared keys to the base class.
 */
#include "ReadCore/Library/JWBookMark.h"

void JWBookMark::initWithDictionary(const Json& dict) {
  JWBookTitle::initWithDictionary(dict);
  readString(dict, "time", time_);
  readString(dict, "section", section_);
}

std::optional<JWBaseDataObject::Json> JWBookMark::proxyForJson() const {
  Json out = Json::object();
  out["time"] = time_;
  out["section"] = section_;
  writeEntryKeys(out);
  return out;
}
