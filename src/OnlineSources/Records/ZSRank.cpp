/*
 * Reads a ranking entry's id, cover and title from JSON. It writes them back under the same keys
 * and builds the cover address by putting ZSBook's API base in front of the cover path.
 */
#include "OnlineSources/Records/ZSRank.h"

#include "OnlineSources/Records/ZSBook.h"

void ZSRank::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "_id", rankId_);
  readString(dict, "cover", cover_);
  readString(dict, "title", title_);
}

std::optional<JWBaseDataObject::Json> ZSRank::proxyForJson() const {
  Json out = Json::object();
  out["_id"] = rankId_;
  out["title"] = title_;
  out["cover"] = cover_;
  return out;
}

std::string ZSRank::getCoverURL() const { return ZSBook::apiBase() + cover_; }
