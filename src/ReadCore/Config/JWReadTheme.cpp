/*
 * Converts a theme to and from its JSON object: proxyForJson writes the seven keys that
 * initWithDictionary reads, and input that is not an object leaves the theme's own fields as they
 * were.
 */
#include "ReadCore/Config/JWReadTheme.h"

void JWReadTheme::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readString(dict, "themename", themeName_);
  readString(dict, "fontcolor", fontColor_);
  readString(dict, "backgroundcolor", backGroundColor_);
  readString(dict, "backimage", backImage_);
  readString(dict, "thumbimage", thumbImage_);
  readBool(dict, "usebgcolor", useBgColor_);
  readBool(dict, "issystem", isSystem_);
}

std::optional<JWBaseDataObject::Json> JWReadTheme::proxyForJson() const {
  return Json{{"themename", themeName_}, {"fontcolor", fontColor_},   {"backgroundcolor", backGroundColor_},
              {"backimage", backImage_}, {"thumbimage", thumbImage_}, {"usebgcolor", useBgColor_},
              {"issystem", isSystem_}};
}
