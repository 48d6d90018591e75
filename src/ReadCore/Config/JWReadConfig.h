#pragma once
// The reader settings record, kept in "ReadCore/quillonconfig.json". Spacing and margins are in
// phone points (the settings manager doubles them on a tablet). A default-made record takes its
// day and night themes from the theme manager.
#include <cstdint>
#include <string>

#include "ReadCore/Config/JWReadTheme.h"
#include "ReadCore/Config/XRTurnPageAnimation.h"
#include "Utilites/JWBaseDataObject.h"

class JWReadConfig : public JWBaseDataObject {
 public:
  JWReadConfig();

  // Each key only from a value of the expected kind; a "turnPageAnimation" that is missing, not
  // a number or outside 0...2 becomes 1.
  void initWithDictionary(const Json& dict) override;
  // All 26 keys.
  std::optional<Json> proxyForJson() const override;

  std::string ttf;
  bool useTTF = false;
  std::string fontName;       // the system font of 18 points by default
  std::string titleFontName;  // the bold system font of 12 points by default
  int fontSize = 19;
  std::string fontColor = "000000";
  int fontSpacing = 0;
  int lineSpacing = 11;
  int paragraphSpacing = 20;
  int frameInsetX = 25;
  int frameInsetY = 30;
  JWReadTheme curTheme;
  JWReadTheme neightTheme;
  bool isNeightMode = false;
  int brightPercent = 80;
  int underLineType = 0;
  bool isUnderLine = false;
  bool isAllowOrientation = false;
  bool allowPortrait = true;
  bool allowFullScreen = true;
  bool screenNoFade = true;
  bool oneLineWhenTurnPage = true;
  bool allowItalicFont = false;
  XRTurnPageAnimation turnPageAnimation = XRTurnPageAnimationSlide;
  int64_t turnPageLocationType = 1;
  int64_t changeFontSizeType = 1;
};
