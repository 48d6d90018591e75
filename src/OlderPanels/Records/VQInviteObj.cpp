#include "OlderPanels/Records/VQInviteObj.h"

#include <nlohmann/json.hpp>

namespace {
// Only a JSON number counts (true and false included, as the server's writers emit them).
void readInviteFlag(const JWBaseDataObject::Json& dict, const char* key, bool& out) {
  auto it = dict.find(key);
  if (it == dict.end()) return;
  if (it->is_boolean())
    out = it->get<bool>();
  else if (it->is_number())
    out = it->get<double>() != 0;
}
}  // namespace

void VQInviteObj::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readString(dict, "uuid", uuid_);
  readString(dict, "parent_uuid", parentUUID_);
  readInviteFlag(dict, "cur_get", curGet_);
  readInviteFlag(dict, "parent_get", parentGet_);
  readString(dict, "client_id", clientId_);
}
