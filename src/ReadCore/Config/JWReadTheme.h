/*
 * Holds one reading theme as plain fields with getters and setters; a default-made theme is black
 * text on a white background colour, and initWithDictionary and proxyForJson convert it to and
 * from a JSON object.
 */
#pragma once
// One reading theme: the text colour and a background colour or image. Colours are six
// hexadecimal digits, red, green, blue ("000000").
#include <string>

#include "Utilites/JWBaseDataObject.h"

class JWReadTheme : public JWBaseDataObject {
 public:
  JWReadTheme() = default;

  void initWithDictionary(const Json& dict) override;
  // All seven keys.
  std::optional<Json> proxyForJson() const override;

  const std::string& themeName() const { return themeName_; }
  // Setters take the string by value and move it in, so a caller passing a temporary pays no extra
  // copy.
  void setThemeName(std::string v) { themeName_ = std::move(v); }
  const std::string& fontColor() const { return fontColor_; }
  void setFontColor(std::string v) { fontColor_ = std::move(v); }
  const std::string& backGroundColor() const { return backGroundColor_; }
  void setBackGroundColor(std::string v) { backGroundColor_ = std::move(v); }
  const std::string& backImage() const { return backImage_; }
  void setBackImage(std::string v) { backImage_ = std::move(v); }
  const std::string& thumbImage() const { return thumbImage_; }
  void setThumbImage(std::string v) { thumbImage_ = std::move(v); }
  bool useBgColor() const { return useBgColor_; }
  void setUseBgColor(bool v) { useBgColor_ = v; }
  bool isSystem() const { return isSystem_; }
  void setIsSystem(bool v) { isSystem_ = v; }

 private:
  std::string themeName_;
  std::string fontColor_ = "000000";
  std::string backGroundColor_ = "ffffff";
  std::string backImage_;
  std::string thumbImage_;
  // Both flags default to true, so a stored theme lacking "usebgcolor" or "issystem" keeps them
  // true when read over a default-made theme.
  bool useBgColor_ = true;
  bool isSystem_ = true;
};
