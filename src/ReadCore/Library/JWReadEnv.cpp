/*
 * Maps a JWReadEnv to and from a JSON object: initWithDictionary lets the base class read the
 * dictionary first, then reads the same ten keys that proxyForJson writes.
 */
#include "ReadCore/Library/JWReadEnv.h"

void JWReadEnv::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  readString(dict, "filepath", filePath);
  JWBaseDataObject::readUInt64(dict, "uppos", upPos);
  JWBaseDataObject::readUInt64(dict, "middlepos", middlePos);
  JWBaseDataObject::readUInt64(dict, "downpos", downPos);
  JWBaseDataObject::readUInt64(dict, "cursorpos", cursorPos);
  // Each index field changes only when readInt reports success, so a missing key keeps the field's
  // old value; the number passes through an int on its way to the int64_t field.
  int v = 0;
  if (readInt(dict, "prevuplineindex", v)) prevUpLineIndex = v;
  if (readInt(dict, "uplineindex", v)) upLineIndex = v;
  if (readInt(dict, "downlineindex", v)) downLineIndex = v;
  if (readInt(dict, "nextdownlineindex", v)) nextDownLineIndex = v;
  if (readInt(dict, "stringnum", v)) stringNum = v;
}

std::optional<JWBaseDataObject::Json> JWReadEnv::proxyForJson() const {
  return Json{{"filepath", filePath},
              {"uppos", upPos},
              {"middlepos", middlePos},
              {"downpos", downPos},
              {"cursorpos", cursorPos},
              {"prevuplineindex", prevUpLineIndex},
              {"uplineindex", upLineIndex},
              {"downlineindex", downLineIndex},
              {"nextdownlineindex", nextDownLineIndex},
              {"stringnum", stringNum}};
}
