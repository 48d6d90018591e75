/*
 * Maps a ZS user book list to and from JSON; proxyForJson writes each field under the key it is
 * read from.
 */
#include "Drawer/Stores/Records/ZSBookList.h"

void ZSBookList::initWithDictionary(const Json& dict) {
  readString(dict, "_id", bookListId_);
  readString(dict, "title", title_);
  readString(dict, "cover", cover_);
}

std::optional<JWBaseDataObject::Json> ZSBookList::proxyForJson() const {
  Json out = Json::object();
  out["_id"] = bookListId_;
  out["title"] = title_;
  out["cover"] = cover_;
  return out;
}
