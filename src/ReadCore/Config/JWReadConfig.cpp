/*
 * Reads and writes the reader settings record as one JSON object, with the same keys in
 * initWithDictionary and proxyForJson, so a written record reads back to the same values. A record
 * made by the constructor starts from the system fonts and the theme manager's themes of that
 * moment.
 */
#include "ReadCore/Config/JWReadConfig.h"

#include "ReadCore/Config/ReadThemeManager.h"
#include "gfx/Font.h"

JWReadConfig::JWReadConfig()
    : fontName(gfx::Font::systemFont(18).fontName()), titleFontName(gfx::Font::boldSystemFont(12).fontName()) {
  // These are copies of the theme manager's current day and night themes; later changes in the
  // theme manager do not reach this record.
  auto& themes = ReadThemeManager::shareManager();
  curTheme = *themes.getCurTheme();
  neightTheme = *themes.getNeightTheme();
}

void JWReadConfig::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  if (!dict.is_object()) return;
  readString(dict, "ttf", ttf);
  readBool(dict, "usettf", useTTF);
  readString(dict, "fontname", fontName);
  readString(dict, "titlefontname", titleFontName);
  readInt(dict, "fontsize", fontSize);
  readString(dict, "fontcolor", fontColor);
  readInt(dict, "fontspacing", fontSpacing);
  readInt(dict, "linespacing", lineSpacing);
  readInt(dict, "paragraphspacing", paragraphSpacing);
  readInt(dict, "frameinsetx", frameInsetX);
  readInt(dict, "frameinsety", frameInsetY);
  Json theme;
  if (readObject(dict, "curtheme", theme)) {
    // A stored theme is rebuilt from JWReadTheme's own defaults, not from the theme manager's, so
    // keys missing from the stored object get "000000" text on "ffffff".
    curTheme = JWReadTheme();
    curTheme.initWithDictionary(theme);
  }
  if (readObject(dict, "neighttheme", theme)) {
    neightTheme = JWReadTheme();
    neightTheme.initWithDictionary(theme);
  }
  readBool(dict, "isneightmode", isNeightMode);
  readInt(dict, "brightpercent", brightPercent);
  readInt(dict, "underlinetype", underLineType);
  readBool(dict, "isunderline", isUnderLine);
  readBool(dict, "alloworientation", isAllowOrientation);
  readBool(dict, "allowPortrait", allowPortrait);
  readBool(dict, "allowFullScreen", allowFullScreen);
  readBool(dict, "screenNoFade", screenNoFade);
  readBool(dict, "oneLineWhenTurnPage", oneLineWhenTurnPage);
  readBool(dict, "allowItalicFont", allowItalicFont);
  // Example: a stored 3, -1 or a string ends as 1, the same as a missing key.
  int animation = 1;
  auto it = dict.find("turnPageAnimation");
  if (it == dict.end() || !it->is_number() || !readInt(dict, "turnPageAnimation", animation) || animation < 0 ||
      animation > 2)
    animation = 1;
  turnPageAnimation = static_cast<XRTurnPageAnimation>(animation);
  readInt(dict, "turnPageLocation", turnPageLocationType);
  readInt(dict, "changeFontSizeType", changeFontSizeType);
}

std::optional<JWBaseDataObject::Json> JWReadConfig::proxyForJson() const {
  Json out = Json::object();
  out["ttf"] = ttf;
  out["usettf"] = useTTF;
  out["fontname"] = fontName;
  out["titlefontname"] = titleFontName;
  out["fontsize"] = fontSize;
  out["fontcolor"] = fontColor;
  out["fontspacing"] = fontSpacing;
  out["linespacing"] = lineSpacing;
  out["paragraphspacing"] = paragraphSpacing;
  out["frameinsetx"] = frameInsetX;
  out["frameinsety"] = frameInsetY;
  // The theme's optional is dereferenced without a check; JWReadTheme::proxyForJson always returns
  // an object.
  out["curtheme"] = *curTheme.proxyForJson();
  out["neighttheme"] = *neightTheme.proxyForJson();
  out["isneightmode"] = isNeightMode;
  out["brightpercent"] = brightPercent;
  out["underlinetype"] = underLineType;
  out["isunderline"] = isUnderLine;
  out["alloworientation"] = isAllowOrientation;
  out["allowPortrait"] = allowPortrait;
  out["allowFullScreen"] = allowFullScreen;
  out["screenNoFade"] = screenNoFade;
  out["oneLineWhenTurnPage"] = oneLineWhenTurnPage;
  out["allowItalicFont"] = allowItalicFont;
  // Written as its integer value, the form initWithDictionary reads back.
  out["turnPageAnimation"] = static_cast<int>(turnPageAnimation);
  // The key is "turnPageLocation" although the field is turnPageLocationType; initWithDictionary
  // reads the same key.
  out["turnPageLocation"] = turnPageLocationType;
  out["changeFontSizeType"] = changeFontSizeType;
  return out;
}
