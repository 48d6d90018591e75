#pragma once
// The reader settings: one JWReadConfig, kept in "ReadCore/quillonconfig.json" of the data
// folder and rewritten whole (atomically) by every setter. Spacing and margins are stored in
// phone points and doubled on a tablet; the font-size limits are 12...32 on a phone and 16...50
// on a tablet.
//
// Threads: setters run on the main thread; getters also run on the reader's worker and its
// layout blocks. Every operation takes the manager's lock; a layout pass that wants values that
// belong together takes one snapshot with config(). destroy() ends the instance: the reading
// screen calls it only once its worker is done.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ReadCore/Config/JWReadConfig.h"
#include "ReadCore/Config/JWReadTheme.h"
#include "gfx/Font.h"

class ReadConfigManager {
 public:
  // The shared manager; creating it loads the settings (writing the defaults when the file is
  // missing). A file that cannot be read is set aside and the defaults are used.
  static ReadConfigManager& sharManager();
  static void destroy();
  // Deletes the settings file when it exists.
  static void removeConfigFile();
  static std::string configFilePath();

  // Whether the device is a tablet (the pad idiom). The application installs the device's
  // answer; without one the device counts as a phone.
  static void setPadIdiomReader(std::function<bool()> reader);
  static bool isPad();

  // A copy of the whole record, for one consistent layout pass.
  JWReadConfig config() const;
  // The stored day theme (whatever the night mode).
  JWReadTheme dayTheme() const;

  // The stored body font name when it is a recorded user font, else the system font's name.
  std::string getFontName() const;
  // When changed: switches the user font off and stores the name.
  void setFontName(const std::string& name);
  // The font of the stored name and size (the system font when no font has that name). Looking a
  // font up needs the main thread: call it there (from a worker it waits for the main loop).
  gfx::Font getFont() const;
  // Stores the font's name and whole point size unless both match.
  void setNewFont(const gfx::Font& font);
  std::string getTTF() const;
  // Also switches the user font on.
  void setTTF(const std::string& name);
  bool isUseTTF() const;
  void setUseTTF(bool use);
  // In night mode the night theme's text colour, else the stored colour.
  std::string getFontColor() const;
  void setFontColor(const std::string& hex);

  int getFontSize() const;
  // When changed; with layout style 1 also sets the line spacing to 9, 11, 13 for 16, 19, 22.
  void setFontSizeTo(int size);
  // One step of 2 points within the limits; NO when the step would leave them.
  bool increaseFontSize();
  bool decreaseFontSize();
  // Stricter than the steps by one step: YES only when size + 2 (size - 2) is strictly inside.
  bool canIncreaseFontSize() const;
  bool canDecreaseFontSize() const;
  int getTitleFontSize() const;
  std::string getTitleFontName() const;

  int getFontSpacing() const;
  void setFontSpacing(int spacing);
  int getLineSpacing() const;  // doubled on a tablet
  void setCustomLineSpacing(int spacing);
  int getParagraphSpacing() const;  // doubled on a tablet
  void setCustomParagraphSpacing(int spacing);
  int getSectionSpacing() const;         // line spacing x 3, not doubled
  void setSectionSpaceing(int spacing);  // does nothing
  int getFrameInsetX() const;            // doubled on a tablet
  int getFrameInsetY() const;
  void setframeInsetX(int inset);
  void setframeInsetY(int inset);
  // What the paging and drawing of a page read, in one look: each field as its getter gives it.
  struct PageMetrics {
    int fontSize = 0;
    int titleFontSize = 0;
    int lineSpacing = 0;
    int paragraphSpacing = 0;
    int sectionSpacing = 0;
    int frameInsetX = 0;
    int frameInsetY = 0;
  };
  PageMetrics pageMetrics() const;
  int getBrightPercent() const;
  void setBrightPercent(int percent);

  // In night mode the stored night theme, else the stored day theme.
  std::shared_ptr<JWReadTheme> getCurTheme() const;
  // Stores the day theme and takes its text colour.
  void setCurTheme(const JWReadTheme& theme);
  // Takes the theme manager's night theme and turns night mode on.
  void openNeightMode();
  void shutNeightMode();
  bool isNeightMode() const;

  bool isUnderLine() const;
  void openUnderLine();
  void shutUnderLine();
  int underLineType() const;
  void setUnderLineType(int type);
  bool getAllowOrientation() const;
  void setAllowOrientation(bool allow);
  bool getAllowPortrait() const;
  void setAllowPortrait(bool allow);
  bool getAllowFullScreen() const;
  void setAllowFullScreen(bool allow);
  bool getScreenNoFade() const;
  void setScreenNoFade(bool noFade);
  bool getOneLineWhenTurnPage() const;
  void setOneLineWhenTurnPage(bool oneLine);
  bool getAllowItalicFont() const;
  void setAllowItalicFont(bool allow);
  XRTurnPageAnimation getTurnPageAnimation() const;
  // Stores any value (a value outside 0...2 reads back as 1 at the next load).
  void setTurnPageAnimation(XRTurnPageAnimation animation);

  // Presets 1...4 of line spacing, paragraph spacing and margins; the style is told from the
  // line spacing alone.
  int getLayoutStyle() const;
  void setLayoutStyle(int style);
  int getAdjustOffsetY() const { return 0; }
  int64_t getChangeFontSizeType() const;
  // 0 or 1 (0 also sets the size to 19); other values are ignored.
  void setChangeFontSizeType(int64_t type);
  int64_t getTurnPageLocationType() const;
  void setTurnPageLocationType(int64_t type);

  ReadConfigManager();

 private:
  // Applies `change` under the lock and saves when it answers true.
  void update(const std::function<bool(JWReadConfig&)>& change);
  void save();
  int scaled(int phonePoints) const;

  mutable std::mutex mutex_;
  std::mutex saveMutex_;
  JWReadConfig config_;
};

// Day or night variants of the reader's images.
// The reader's configured font (getFontName()) at `size`; the system font when it cannot be found.
// The reading screen's panels, its status line and the drawer stores' rows write in it.
gfx::Font readerFont(double size);

class ImgManager {
 public:
  // The name with "_neight" appended while night mode is on.
  static std::string getImageNameWithName(const std::string& name);
};
