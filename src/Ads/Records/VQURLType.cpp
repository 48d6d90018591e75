/*
 * Reads and writes the three jump-target keys; a non-object dictionary or a missing key leaves the
 * current values.
 */
#include "Ads/Records/VQURLType.h"

void VQURLType::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readBool(dict, "appstore", bAppstore_);
  readBool(dict, "shortlink", bShortLink_);
  readString(dict, "appid", appID_);
}

std::optional<JWBaseDataObject::Json> VQURLType::proxyForJson() const {
  Json out = Json::object();
  out["appstore"] = bAppstore_;
  out["shortlink"] = bShortLink_;
  out["appid"] = appID_;
  return out;
}
