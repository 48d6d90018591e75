/*
 * Reads one site's update answer, chapter entries included, but writes only the request form of id
 * and chapter count.
 */
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"

void VQOLBookUpdateInfo::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readInt(dict, "id", siteId_);
  readInt(dict, "chapter_count", chapterCount_);
  Json list;
  // chapterInfos_ is not cleared first, so a second read appends to the entries already held.
  if (readArray(dict, "chapter_infos", list))
    for (const auto& e : list)
      if (e.is_object()) chapterInfos_.push_back(withDictionary<VQOLBookChapter>(e));
}

JWBaseDataObject::Json VQOLBookUpdateInfo::proxyForDic() const {
  Json out = Json::object();
  out["id"] = siteId_;
  out["chapter_count"] = chapterCount_;
  return out;
}
