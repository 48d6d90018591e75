/*
 * Reads and writes one stored chapter text as its title, body and source address, using the same
 * three keys in both directions.
 */
#include "OnlineSources/Records/ZSBookText.h"

void ZSBookText::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "title", title_);
  readString(dict, "body", body_);
  readString(dict, "sourceURL", sourceURL_);
}

std::optional<JWBaseDataObject::Json> ZSBookText::proxyForJson() const {
  Json out = Json::object();
  out["title"] = title_;
  out["body"] = body_;
  out["sourceURL"] = sourceURL_;
  return out;
}
