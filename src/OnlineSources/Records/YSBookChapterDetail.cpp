/*
 * Reads and writes one YS chapter entry, holding its address percent-decoded.
 */
#include "OnlineSources/Records/YSBookChapterDetail.h"

#include "Utilites/NSStringEx.h"

void YSBookChapterDetail::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "chapterName", chapterName_);
  std::string url;
  // When decoding gives no value, the raw address is kept, so an entry with malformed escapes
  // still has a link.
  if (readString(dict, "chapterUrl", url)) chapterUrl_ = NSStringHTML::URLDecodedString(url).value_or(url);
  readInt(dict, "sort", sort_);
  readInt(dict, "status", status_);
}

std::optional<JWBaseDataObject::Json> YSBookChapterDetail::proxyForJson() const {
  Json out = Json::object();
  out["chapterName"] = chapterName_;
  out["chapterUrl"] = chapterUrl_;
  out["sort"] = sort_;
  out["status"] = status_;
  return out;
}
