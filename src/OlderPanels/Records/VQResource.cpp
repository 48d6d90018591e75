/*
 * Reads a resource record from JSON through the base helpers, leaving a field as it was when its
 * key is missing or unreadable. proxyForJson writes all ten fields back under the same keys.
 */
#include "OlderPanels/Records/VQResource.h"

void VQResource::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  // id and res_type are assigned only when readInt succeeds.
  int v = 0;
  if (readInt(dict, "id", v)) resID_ = v;
  if (readInt(dict, "res_type", v)) resType_ = v;
  readString(dict, "res_name", resName_);
  readString(dict, "preview_url", previewURL_);
  readString(dict, "res_url", resURL_);
  readString(dict, "ext_info", extInfo_);
  // size is read only for a number that is not a negative float: -1.5 is skipped, while a negative
  // integer passes this check and is left to readUInt64.
  if (auto it = dict.find("size");
      dict.is_object() && it != dict.end() && it->is_number() && !(it->is_number_float() && it->get<double>() < 0))
    readUInt64(dict, "size", size_);
  readString(dict, "ext", ext_);
  readString(dict, "resourcePath", resourcePath_);
  readBool(dict, "bLocal", bLocal_);
}

std::optional<JWBaseDataObject::Json> VQResource::proxyForJson() const {
  return Json{{"id", resID_},
              {"res_type", resType_},
              {"res_name", resName_},
              {"preview_url", previewURL_},
              {"res_url", resURL_},
              {"ext_info", extInfo_},
              {"size", size_},
              {"ext", ext_},
              {"resourcePath", resourcePath_},
              {"bLocal", bLocal_}};
}
