/*
 * Reads and writes a ZS chapter list at one source; callers that need only the chapters array can
 * get it on its own.
 */
#include "OnlineSources/Records/ZSBookToc.h"

void ZSBookToc::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "_id", bookTocId_);
  readString(dict, "link", link_);
  readString(dict, "name", name_);
  // Cleared before reading so that a re-read replaces the entries; null entries are left out when
  // the list is written.
  chapters_.clear();
  Json list;
  if (readArray(dict, "chapters", list))
    for (const auto& e : list)
      if (e.is_object()) chapters_.push_back(withDictionary<ZSBookChapter>(e));
}

JWBaseDataObject::Json ZSBookToc::proxyForJsonWithChapters() const {
  Json list = Json::array();
  for (const auto& c : chapters_)
    if (c) list.push_back(*c->proxyForJson());
  return list;
}

std::optional<JWBaseDataObject::Json> ZSBookToc::proxyForJson() const {
  Json out = Json::object();
  out["_id"] = bookTocId_;
  out["link"] = link_;
  out["name"] = name_;
  out["chapters"] = proxyForJsonWithChapters();
  return out;
}
