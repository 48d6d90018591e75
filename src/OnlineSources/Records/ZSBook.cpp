/*
 * Reads and writes a ZS book, and builds its cover and service addresses from configurable bases.
 */
#include "OnlineSources/Records/ZSBook.h"

#include "base/Settings.h"

void ZSBook::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "_id", bookId_);
  readString(dict, "author", author_);
  readString(dict, "title", title_);
  readString(dict, "shortIntro", shortIntro_);
  readString(dict, "cover", cover_);
}

std::optional<JWBaseDataObject::Json> ZSBook::proxyForJson() const {
  Json out = Json::object();
  // Goes through the virtual bookId(), so a subclass's own id form is the one written.
  out["_id"] = bookId();
  out["title"] = title_;
  out["shortIntro"] = shortIntro_;
  out["cover"] = cover_;
  out["author"] = author_;
  return out;
}

std::string ZSBook::getBookCoverURL() const {
  // Ad rows carry a full cover address. Other rows have the slash-less base prefixed directly, so
  // "/a.jpg" becomes the base followed by "/a.jpg".
  if (bAd_) return cover_;
  return imageBase() + cover_;
}

std::string ZSBook::imageBase() {
  return base::Settings::string("zs_image_base", "http://127.0.0.1:18080/zsvcbook/img");
}

std::string ZSBook::apiBase() { return base::Settings::string("zs_api_base", "http://127.0.0.1:18080/zsvcbook/api"); }
