#pragma once
// The reading themes: the night theme at index 0 and the day themes after it, kept in
// "ReadCore/theme.json" of the data folder. The file is written only when it is missing (the
// eight built-in themes); the list is changed only in memory. Any thread may ask; all state is
// under one lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ReadCore/Config/JWReadTheme.h"

class ReadThemeManager {
 public:
  using Json = nlohmann::json;

  // The shared manager; creating it loads the list (writing the built-ins when the file is missing).
  static ReadThemeManager& shareManager();
  static void destory();
  // Deletes the theme file when it exists.
  static void removeConfigFile();
  static std::string themeFilePath();
  // The eight built-in themes, night theme first.
  static std::vector<JWReadTheme> builtInThemes();

  int64_t numberOfThemes() const;
  // A new record of the entry; nullptr for an index outside the list.
  std::shared_ptr<JWReadTheme> getThemeAtIndex(int64_t index) const;
  // The entries at curThemeIndex and neightThemeIndex; when the list has no such entry, the
  // built-in theme of that index (the night theme for a night index outside the built-ins).
  std::shared_ptr<JWReadTheme> getCurTheme() const;
  std::shared_ptr<JWReadTheme> getNeightTheme() const;
  int64_t indexOfNeightTheme() const { return 0; }
  int64_t curThemeIndex() const;
  void setCurThemeIndex(int64_t index);
  int64_t neightThemeIndex() const;
  // 0 in night mode; else the first entry whose "fontcolor" and "backimage" equal those of the
  // settings' day theme; 0 when none does.
  int64_t getCurrentThemIndex() const;
  // The same for a given night mode and day theme.
  int64_t themeIndexFor(bool night, const JWReadTheme& day) const;

  // What the reader settings show. The settings stand above the themes (they take their night
  // theme from here) and hand this reader over when they are created; until then the themes
  // answer as for the default day settings.
  struct ShownLook {
    bool night = false;
    JWReadTheme day;
  };
  static void setShownLookReader(std::function<ShownLook()> reader);

  // Changes of the list in memory (never saved).
  void addReadTheme(const Json& theme);
  bool canRemoveThemeAtIndex(int64_t index) const;
  bool removeReadThemeAtIndex(int64_t index);
  void setNeightTheme(const Json& theme);
  void setThemeWithArrayCurThemeIndex(const std::vector<Json>& themes, int64_t curIndex);
  void setThemeWithArrayCurThemeIndexWithNeightThemeIndex(const std::vector<Json>& themes, int64_t curIndex,
                                                          int64_t neightIndex);

  ReadThemeManager();

 private:
  bool canRemoveLocked(int64_t index) const;
  std::shared_ptr<JWReadTheme> themeOrBuiltInLocked(int64_t index) const;

  mutable std::mutex mutex_;
  std::vector<Json> themeArray_;
  int64_t curThemeIndex_ = 1;
  int64_t neightThemeIndex_ = 0;
  int sourceMode_ = 1;  // 1 loaded from the file, 2 installed by a caller
};
