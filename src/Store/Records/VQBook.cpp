/*
 * Fills a store book record from a JSON dictionary, and proxyForJson writes the same keys back, so
 * a record round-trips. The cover name is derived from the large cover address.
 */
#include "Store/Records/VQBook.h"

#include "base/Hash.h"

void VQBook::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  int64_t id = 0;
  // A missing id leaves bookID_ unchanged. A present id is read as 64 bits and narrowed to 32.
  if (readInt(dict, "id", id)) bookID_ = static_cast<int32_t>(id);
  readString(dict, "name", bookName_);
  readString(dict, "pub_time", bookPubTime_);
  readString(dict, "intro", bookIntro_);
  readString(dict, "cover_url", bookCoverURL_);
  readString(dict, "author_name", bookAuthor_);
}

std::optional<JWBaseDataObject::Json> VQBook::proxyForJson() const {
  Json out = Json::object();
  out["id"] = bookID_;
  out["name"] = bookName_;
  out["pub_time"] = bookPubTime_;
  out["intro"] = bookIntro_;
  out["author_name"] = bookAuthor_;
  out["cover_url"] = bookCoverURL_;
  return out;
}

std::string VQBook::largeCoverURL() const {
  // An address too short to end in an extension is no cover address to derive from.
  if (bookCoverURL_.size() < 4) return bookCoverURL_;
  // Drops the last four characters, whatever they are: "x/123.jpg" becomes "x/123_l.jpg".
  return bookCoverURL_.substr(0, bookCoverURL_.size() - 4) + "_l.jpg";
}

// The name follows largeCoverURL, so changing that derivation renames every cover.
std::string VQBook::coverName() const { return base::hashString(largeCoverURL()); }
