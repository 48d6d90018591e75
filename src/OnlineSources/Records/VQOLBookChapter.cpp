/*
 * Maps one chapter-list entry to and from its "title" and "link" keys.
 */
#include "OnlineSources/Records/VQOLBookChapter.h"

void VQOLBookChapter::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "title", chapterName_);
  readString(dict, "link", chapterURL_);
}

std::optional<JWBaseDataObject::Json> VQOLBookChapter::proxyForJson() const {
  Json out = Json::object();
  out["title"] = chapterName_;
  out["link"] = chapterURL_;
  return out;
}

bool VQOLBookChapter::bValidChapterURL() const {
  size_t characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes: "abc" counts 3, and two three-byte
  // characters count 2.
  for (unsigned char c : chapterURL_)
    if ((c & 0xC0) != 0x80) ++characters;
  return characters > 2;
}
