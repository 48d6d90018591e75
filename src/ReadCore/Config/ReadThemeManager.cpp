/*
 * Loads the reading themes from the theme file into a list of JSON entries, writing the eight
 * built-in themes when no file is there. The file is not written again afterwards: every later
 * change edits the list in memory only. Lookups by index fall back to the built-ins, so a current
 * or night index outside the list still yields a theme. The current entry is found by asking an
 * installed reader for the night mode and day theme shown, outside this manager's lock. Every
 * member function except themeIndexFor's night case takes mutex_ for its whole body.
 */
#include "ReadCore/Config/ReadThemeManager.h"

#include <filesystem>

#include "Utilites/JWBaseDataObject.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Shared.h"

namespace {

base::SharedSlot<ReadThemeManager> gReadThemeManagerSlot;

// Guards only gShownLookReader, apart from mutex_, so installing or copying the reader never waits
// on the theme list.
std::mutex gShownLookMutex;
std::function<ReadThemeManager::ShownLook()> gShownLookReader;

// Each theme built here is marked as a system theme.
JWReadTheme makeTheme(const char* name, const char* fontColor, bool useBg, const char* bgColor, const char* backImage,
                      const char* thumb) {
  JWReadTheme t;
  t.setThemeName(name);
  t.setFontColor(fontColor);
  t.setUseBgColor(useBg);
  t.setBackGroundColor(bgColor);
  t.setBackImage(backImage);
  t.setThumbImage(thumb);
  t.setIsSystem(true);
  return t;
}

}  // namespace

std::vector<JWReadTheme> ReadThemeManager::builtInThemes() {
  return {
      makeTheme("", "afb7c5", true, "23272e", "", ""),
      makeTheme("经典白", "000000", true, "e9e9e9", "", "theme_classic_thumb"),
      makeTheme("淡雅绿", "3a3f3b", true, "d6e7db", "", ""),
      makeTheme("沙比黄", "3e3c38", true, "f5eedf", "", ""),
      makeTheme("羊皮纸", "000000", false, "ffffff", "theme_paper", "theme_paper_thumb"),
      makeTheme("天空蓝", "20324c", false, "ffffff", "theme_blue", "theme_blue_thumb"),
      makeTheme("青草绿", "4a6b22", false, "ffffff", "theme_green", "theme_green_thumb"),
      makeTheme("美女粉", "ffffff", false, "ffffff", "theme_pink", "theme_pink_thumb"),
  };
}

ReadThemeManager& ReadThemeManager::shareManager() {
  return *gReadThemeManagerSlot.get([] { return std::make_shared<ReadThemeManager>(); });
}

void ReadThemeManager::destory() { gReadThemeManagerSlot.reset(); }

std::string ReadThemeManager::themeFilePath() { return ToolUtility::libraryDirectory() + "/ReadCore/theme.json"; }

void ReadThemeManager::removeConfigFile() {
  std::error_code ec;
  // The error_code overload makes a missing file or a failed removal return quietly instead of
  // throwing.
  std::filesystem::remove(themeFilePath(), ec);
}

ReadThemeManager::ReadThemeManager() {
  const std::string file = themeFilePath();
  base::createDirectories(std::filesystem::path(file).parent_path());
  if (base::fileExists(file)) {
    auto text = base::readFile(file);
    auto json = text ? base::parseJsonLenient(*text) : std::nullopt;
    // Only object entries are kept; a valid array with no objects leaves the list empty, and the
    // file is not rewritten.
    if (json && json->is_array()) {
      for (const auto& e : *json)
        if (e.is_object()) themeArray_.push_back(e);
    } else {
      base::setAsideBrokenFile(file);
    }
  }
  // Checked again after the read: only when no file exists at this point does the list take the
  // built-ins, and they are then written out.
  if (!base::fileExists(file)) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& t : builtInThemes()) {
      themeArray_.push_back(*t.proxyForJson());
      array.push_back(themeArray_.back());
    }
    if (!base::writeFileAtomically(file, base::writeJson(array))) base::logError("Cannot write " + file);
  }
  // The constructor always starts in file mode, with night at 0 and the current theme at 1.
  sourceMode_ = 1;
  neightThemeIndex_ = 0;
  curThemeIndex_ = 1;
}

int64_t ReadThemeManager::numberOfThemes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(themeArray_.size());
}

std::shared_ptr<JWReadTheme> ReadThemeManager::getThemeAtIndex(int64_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int64_t>(themeArray_.size())) return nullptr;
  return JWBaseDataObject::withDictionary<JWReadTheme>(themeArray_[index]);
}

std::shared_ptr<JWReadTheme> ReadThemeManager::themeOrBuiltInLocked(int64_t index) const {
  if (index >= 0 && index < static_cast<int64_t>(themeArray_.size()))
    return JWBaseDataObject::withDictionary<JWReadTheme>(themeArray_[index]);
  // Falls back by index into the built-ins. With a list of 3 entries, index 5 gives built-in 5,
  // while index 9 gives built-in 0, the night theme.
  auto builtIns = builtInThemes();
  if (index < 0 || index >= static_cast<int64_t>(builtIns.size())) index = 0;
  return std::make_shared<JWReadTheme>(builtIns[index]);
}

std::shared_ptr<JWReadTheme> ReadThemeManager::getCurTheme() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return themeOrBuiltInLocked(curThemeIndex_);
}

std::shared_ptr<JWReadTheme> ReadThemeManager::getNeightTheme() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return themeOrBuiltInLocked(neightThemeIndex_);
}

int64_t ReadThemeManager::curThemeIndex() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return curThemeIndex_;
}

void ReadThemeManager::setCurThemeIndex(int64_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  curThemeIndex_ = index;
}

int64_t ReadThemeManager::neightThemeIndex() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return neightThemeIndex_;
}

void ReadThemeManager::setShownLookReader(std::function<ShownLook()> reader) {
  std::lock_guard<std::mutex> lock(gShownLookMutex);
  gShownLookReader = std::move(reader);
}

// The reader is copied under gShownLookMutex and called with no lock held, so a reader that calls
// back into this manager cannot deadlock.
int64_t ReadThemeManager::getCurrentThemIndex() const {
  // Ask the settings before taking our own lock: they may ask us in turn.
  std::function<ShownLook()> reader;
  {
    std::lock_guard<std::mutex> lock(gShownLookMutex);
    reader = gShownLookReader;
  }
  const ShownLook look = reader ? reader() : ShownLook{};
  return themeIndexFor(look.night, look.day);
}

int64_t ReadThemeManager::themeIndexFor(bool night, const JWReadTheme& day) const {
  // Night mode answers 0 without looking at the list or taking the lock.
  if (night) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < themeArray_.size(); ++i) {
    // The first match wins. A day theme with colour "000000" and no back image matches entry 1 of
    // the built-ins, not entry 4, whose back image differs.
    if (JWBaseDataObject::stringOf(themeArray_[i], "fontcolor") == day.fontColor() &&
        JWBaseDataObject::stringOf(themeArray_[i], "backimage") == day.backImage())
      return static_cast<int64_t>(i);
  }
  return 0;
}

void ReadThemeManager::addReadTheme(const Json& theme) {
  if (!theme.is_object()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  themeArray_.push_back(theme);
}

bool ReadThemeManager::canRemoveLocked(int64_t index) const {
  const auto count = static_cast<int64_t>(themeArray_.size());
  // The current theme can never be removed.
  if (index < 0 || index >= count || index == curThemeIndex_) return false;
  // In file mode only indices 9 and up are removable.
  if (sourceMode_ == 1) return index > 8;
  // In installed mode the night entry is kept, and nothing is removed while the list holds exactly
  // 2 entries.
  if (sourceMode_ == 2) return index != neightThemeIndex_ && count != 2;
  return false;
}

bool ReadThemeManager::canRemoveThemeAtIndex(int64_t index) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return canRemoveLocked(index);
}

bool ReadThemeManager::removeReadThemeAtIndex(int64_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!canRemoveLocked(index)) return false;
  themeArray_.erase(themeArray_.begin() + index);
  // Indices above the erased one shift down so they still name the same entries: current 5 becomes
  // 4 after removing 3.
  if (curThemeIndex_ > index) --curThemeIndex_;
  if (neightThemeIndex_ > index) --neightThemeIndex_;
  return true;
}

void ReadThemeManager::setNeightTheme(const Json& theme) {
  if (!theme.is_object()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // A night index outside the list leaves the list unchanged.
  if (neightThemeIndex_ >= 0 && neightThemeIndex_ < static_cast<int64_t>(themeArray_.size()))
    themeArray_[neightThemeIndex_] = theme;
}

void ReadThemeManager::setThemeWithArrayCurThemeIndex(const std::vector<Json>& themes, int64_t curIndex) {
  // The current index must lie within the given themes; otherwise nothing changes.
  if (themes.empty() || curIndex < 0 || static_cast<int64_t>(themes.size()) <= curIndex) return;
  JWReadTheme night;
  night.setFontColor("3e403f");
  night.setBackGroundColor("0b0c10");
  night.setUseBgColor(true);
  night.setIsSystem(true);
  std::lock_guard<std::mutex> lock(mutex_);
  themeArray_ = themes;
  // The night theme is appended after the caller's themes: with 4 themes it lands at index 4 and
  // the list holds 5.
  themeArray_.push_back(*night.proxyForJson());
  sourceMode_ = 2;
  neightThemeIndex_ = static_cast<int64_t>(themeArray_.size()) - 1;
  curThemeIndex_ = curIndex;
}

void ReadThemeManager::setThemeWithArrayCurThemeIndexWithNeightThemeIndex(const std::vector<Json>& themes,
                                                                          int64_t curIndex, int64_t neightIndex) {
  if (themes.empty() || curIndex < 0 || static_cast<int64_t>(themes.size()) <= curIndex) return;
  std::lock_guard<std::mutex> lock(mutex_);
  themeArray_ = themes;
  sourceMode_ = 2;
  curThemeIndex_ = curIndex;
  // The night index is stored unchecked; when it lies outside the list, getNeightTheme answers
  // with a built-in theme.
  neightThemeIndex_ = neightIndex;
}
