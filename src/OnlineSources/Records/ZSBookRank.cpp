/*
 * Reads a ranking and its book rows; it has no written form.
 */
#include "OnlineSources/Records/ZSBookRank.h"

void ZSBookRank::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "_id", rankId_);
  readString(dict, "title", title_);
  readString(dict, "updated", updated_);
  readString(dict, "tag", tag_);
  Json list;
  if (readArray(dict, "books", list)) {
    // Engaged only when "books" is an array, so an empty array gives an empty list, which is
    // distinct from nullopt.
    books_.emplace();
    for (const auto& e : list)
      if (e.is_object()) books_->push_back(withDictionary<ZSBook>(e));
  }
}
