/*
 * Reads a shelf record from a JSON object and writes it back as one, holding exactly the two keys
 * "shelfName" and "shelfFlag".
 */
#include "ReadCore/Library/VQBookShelfItem.h"

void VQBookShelfItem::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "shelfName", shelfName_);
  // A flag that is missing or is not a number leaves the current flag unchanged, which is 0 on a
  // new item.
  if (dict.is_object() && dict.contains("shelfFlag") && dict["shelfFlag"].is_number())
    readInt(dict, "shelfFlag", shelfFlag_);
}

std::optional<JWBaseDataObject::Json> VQBookShelfItem::proxyForJson() const {
  Json out = Json::object();
  out["shelfName"] = shelfName_;
  out["shelfFlag"] = shelfFlag_;
  return out;
}
