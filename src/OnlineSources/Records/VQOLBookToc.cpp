/*
 * Reads and writes a maker-server chapter list: the site id plus chapter entries, each built from
 * and written back through its own dictionary form.
 */
#include "OnlineSources/Records/VQOLBookToc.h"

void VQOLBookToc::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "_id", bookSiteId_);
  // Cleared first so that reading into a reused object replaces the old entries.
  chapters_.clear();
  Json list;
  if (readArray(dict, "chapters", list))
    for (const auto& e : list)
      if (e.is_object()) chapters_.push_back(withDictionary<VQOLBookChapter>(e));
}

std::optional<JWBaseDataObject::Json> VQOLBookToc::proxyForJson() const {
  Json list = Json::array();
  for (const auto& c : chapters_)
    if (c) list.push_back(*c->proxyForJson());
  Json out = Json::object();
  out["_id"] = bookSiteId_;
  out["chapters"] = std::move(list);
  return out;
}
