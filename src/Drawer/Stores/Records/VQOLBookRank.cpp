/*
 * Maps a ranking type to and from JSON, writing under the same two keys it reads.
 */
#include "Drawer/Stores/Records/VQOLBookRank.h"

void VQOLBookRank::initWithDictionary(const Json& dict) {
  readString(dict, "rank_id", rankId_);
  readString(dict, "rank_name", title_);
}

std::optional<JWBaseDataObject::Json> VQOLBookRank::proxyForJson() const {
  return Json{{"rank_id", rankId_}, {"rank_name", title_}};
}
