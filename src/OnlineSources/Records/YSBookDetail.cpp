/*
 * Maps the thirteen keys of a YS book record to fields and back, and tells from the `attribute`
 * text whether the book is complete.
 */
#include "OnlineSources/Records/YSBookDetail.h"

void YSBookDetail::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "classes", classes_);
  readString(dict, "attribute", attribute_);
  readString(dict, "description", description_);
  // gid and nid are unsigned 64-bit values, unlike the signed counts read with readInt.
  JWBaseDataObject::readUInt64(dict, "gid", gid_);
  JWBaseDataObject::readUInt64(dict, "nid", nid_);
  // Several keys differ from the field names: "novelName" fills bookName_, "imgUrl" fills
  // coverURL_, "fromWeb" fills bookFrom_ and "sclasses" fills subClass_.
  readString(dict, "novelName", bookName_);
  readString(dict, "author", bookAuthor_);
  readString(dict, "imgUrl", coverURL_);
  readString(dict, "fromWeb", bookFrom_);
  readInt(dict, "chapterCount", chapterCount_);
  readString(dict, "lastChapterName", lastChapterName_);
  readString(dict, "sclasses", subClass_);
  readInt(dict, "lastChapterPage", lastChapterPage_);
}

std::optional<JWBaseDataObject::Json> YSBookDetail::proxyForJson() const {
  Json out = Json::object();
  out["classes"] = classes_;
  out["attribute"] = attribute_;
  out["description"] = description_;
  out["gid"] = gid_;
  out["nid"] = nid_;
  out["novelName"] = bookName_;
  out["author"] = bookAuthor_;
  out["imgUrl"] = coverURL_;
  out["fromWeb"] = bookFrom_;
  out["chapterCount"] = chapterCount_;
  out["lastChapterName"] = lastChapterName_;
  out["sclasses"] = subClass_;
  out["lastChapterPage"] = lastChapterPage_;
  return out;
}

// An exact comparison, so any other attribute, an empty one included, counts as not complete.
bool YSBookDetail::isBookFull() const { return attribute_ == "全本"; }
