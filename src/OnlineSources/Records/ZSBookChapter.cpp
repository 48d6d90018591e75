/*
 * Reads and writes one ZS chapter entry: its title, its link and the "unreadble" flag, under the
 * service's spelling.
 */
#include "OnlineSources/Records/ZSBookChapter.h"

void ZSBookChapter::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readBool(dict, "unreadble", unreadble_);
  readString(dict, "link", link_);
  readString(dict, "title", title_);
}

std::optional<JWBaseDataObject::Json> ZSBookChapter::proxyForJson() const {
  Json out = Json::object();
  out["title"] = title_;
  out["link"] = link_;
  out["unreadble"] = unreadble_;
  return out;
}
