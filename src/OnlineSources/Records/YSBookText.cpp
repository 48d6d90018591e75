/*
 * Maps one YS chapter-text answer to fields and back, keeping the service's key names in both
 * directions so that a stored text reads back into the same fields.
 */
#include "OnlineSources/Records/YSBookText.h"

void YSBookText::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  // "previewChapter" fills bPrevChapter_, and "cu" below fills fromURL_.
  readBool(dict, "nextChapter", bNextChapter_);
  readBool(dict, "previewChapter", bPrevChapter_);
  readString(dict, "content", bookText_);
  readString(dict, "chapterName", chapterName_);
  readString(dict, "cu", fromURL_);
  readInt(dict, "sort", sort_);
  readString(dict, "nextChapterUrl", nextChapterURL_);
  readString(dict, "nextTwoChapterUrl", nextTwoChapterURL_);
  readString(dict, "preChapterUrl", prevChapterURL_);
  readInt(dict, "lastChapterSort", lastChapterSort_);
  readString(dict, "lastChapterName", lastChapterName_);
}

std::optional<JWBaseDataObject::Json> YSBookText::proxyForJson() const {
  Json out = Json::object();
  // Every key is always written: texts as strings even when empty, and the two flags as JSON
  // booleans.
  out["chapterName"] = chapterName_;
  out["content"] = bookText_;
  out["cu"] = fromURL_;
  out["sort"] = sort_;
  out["nextChapter"] = bNextChapter_;
  out["nextChapterUrl"] = nextChapterURL_;
  out["nextTwoChapterUrl"] = nextTwoChapterURL_;
  out["previewChapter"] = bPrevChapter_;
  out["preChapterUrl"] = prevChapterURL_;
  out["lastChapterName"] = lastChapterName_;
  out["lastChapterSort"] = lastChapterSort_;
  return out;
}
