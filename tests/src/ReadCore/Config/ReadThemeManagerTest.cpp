/*
 * Tests the shared theme manager against its JSON theme list. On first launch it writes eight
 * built-in themes with the night theme first. The current theme's index is found by comparing
 * themes rather than being stored, the built-ins cannot be removed, and removal of extra themes
 * stays in memory only. An unreadable list is set aside and the built-ins come back, and an empty
 * list still supplies day and night themes.
 */
#include <gtest/gtest.h>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Themes : public base::testing::TestEnvironment {
 protected:
  static ReadThemeManager& themes() { return ReadThemeManager::shareManager(); }
  static void restart() {
    ReadConfigManager::destroy();
    ReadThemeManager::destory();
  }
};

TEST_F(Themes, FirstLaunchWritesTheEightBuiltIns) {
  themes();
  // The theme file is a plain JSON array in list order.
  auto j = *base::parseJsonStrict(*base::readFile(ReadThemeManager::themeFilePath()));
  ASSERT_TRUE(j.is_array());
  ASSERT_EQ(j.size(), 8u);
  struct Row {
    const char* name;
    const char* font;
    bool useBg;
    const char* bg;
    const char* image;
  };
  // Row 0 carries the night colours that the settings file also stores as its night theme. Rows 1
  // to 3 use a background colour, and rows 4 to 7 use an image with usebgcolor off.
  const Row rows[] = {{"", "afb7c5", true, "23272e", ""},
                      {"经典白", "000000", true, "e9e9e9", ""},
                      {"淡雅绿", "3a3f3b", true, "d6e7db", ""},
                      {"沙比黄", "3e3c38", true, "f5eedf", ""},
                      {"羊皮纸", "000000", false, "ffffff", "theme_paper"},
                      {"天空蓝", "20324c", false, "ffffff", "theme_blue"},
                      {"青草绿", "4a6b22", false, "ffffff", "theme_green"},
                      {"美女粉", "ffffff", false, "ffffff", "theme_pink"}};
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(j[i]["themename"], rows[i].name);
    EXPECT_EQ(j[i]["fontcolor"], rows[i].font);
    EXPECT_EQ(j[i]["usebgcolor"], rows[i].useBg);
    EXPECT_EQ(j[i]["backgroundcolor"], rows[i].bg);
    EXPECT_EQ(j[i]["backimage"], rows[i].image);
    EXPECT_EQ(j[i]["issystem"], true);
    // Each entry has 7 keys; the thumbnail is checked only for the theme at index 1.
    EXPECT_EQ(j[i].size(), 7u);
  }
  EXPECT_EQ(j[1]["thumbimage"], "theme_classic_thumb");
}

TEST_F(Themes, IndexesOutsideTheListAnswerNone) {
  // An index outside 0 to 7 answers empty, while a valid index answers a copy that can be edited
  // without touching the list.
  EXPECT_FALSE(themes().getThemeAtIndex(8));
  EXPECT_FALSE(themes().getThemeAtIndex(-1));
  auto pink = themes().getThemeAtIndex(7);
  ASSERT_TRUE(pink);
  EXPECT_EQ(pink->themeName(), "美女粉");
  EXPECT_EQ(pink->fontColor(), "ffffff");
  pink->setFontColor("123456");  // a copy: the list is untouched
  EXPECT_EQ(themes().getThemeAtIndex(7)->fontColor(), "ffffff");
}

TEST_F(Themes, TheChosenThemeIsFoundAgainByColourAndImage) {
  ReadConfigManager::sharManager().setCurTheme(*themes().getThemeAtIndex(5));
  restart();
  // After a restart the current theme's name reads as the default day theme's name, yet its index
  // is still found as 5 from its colours and image.
  EXPECT_EQ(themes().getCurTheme()->themeName(), "经典白");
  EXPECT_EQ(themes().getCurrentThemIndex(), 5);

  JWReadTheme odd;
  odd.setFontColor("010101");
  ReadConfigManager::sharManager().setCurTheme(odd);
  // A theme that matches no entry answers index 0, and so does night mode.
  EXPECT_EQ(themes().getCurrentThemIndex(), 0);

  ReadConfigManager::sharManager().setCurTheme(*themes().getThemeAtIndex(3));
  EXPECT_EQ(themes().getCurrentThemIndex(), 3);
  ReadConfigManager::sharManager().openNeightMode();
  EXPECT_EQ(themes().getCurrentThemIndex(), 0);
}

TEST_F(Themes, BuiltInThemesAreNeverRemovable) {
  // Every index from -1 to 8 is refused, so the count stays 8.
  for (int64_t i = -1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(themes().canRemoveThemeAtIndex(i));
    EXPECT_FALSE(themes().removeReadThemeAtIndex(i));
  }
  EXPECT_EQ(themes().numberOfThemes(), 8);
}

TEST_F(Themes, ThemesBeyondTheBuiltInsLoadedFromTheFileMayBeRemoved) {
  json list = json::array();
  // The file is seeded with the eight built-ins plus two default themes, giving 10 entries.
  for (const auto& t : ReadThemeManager::builtInThemes()) list.push_back(*t.proxyForJson());
  list.push_back(*JWReadTheme().proxyForJson());
  list.push_back(*JWReadTheme().proxyForJson());
  base::createDirectories(fs::path(ReadThemeManager::themeFilePath()).parent_path());
  base::writeFile(ReadThemeManager::themeFilePath(), base::writeJson(list));

  ASSERT_EQ(themes().numberOfThemes(), 10);
  // Index 8 answers false while index 9 answers true; index 9 is refused while it is the current
  // theme and can be removed once theme 1 is chosen.
  EXPECT_FALSE(themes().canRemoveThemeAtIndex(8));
  EXPECT_TRUE(themes().canRemoveThemeAtIndex(9));
  themes().setCurThemeIndex(9);
  EXPECT_FALSE(themes().canRemoveThemeAtIndex(9));
  themes().setCurThemeIndex(1);
  EXPECT_TRUE(themes().removeReadThemeAtIndex(9));
  EXPECT_EQ(themes().numberOfThemes(), 9);
  // Removal is not saved.
  restart();
  EXPECT_EQ(themes().numberOfThemes(), 10);
}

TEST_F(Themes, AnUnreadableFileIsSetAsideAndTheBuiltInsComeBack) {
  base::createDirectories(fs::path(ReadThemeManager::themeFilePath()).parent_path());
  // The text is not valid JSON, so the file is set aside under a name starting "theme.json.broken"
  // with its bytes intact.
  base::writeFile(ReadThemeManager::themeFilePath(), "{\"broken\"");
  expectErrorLog("set aside");
  EXPECT_EQ(themes().numberOfThemes(), 8);
  bool kept = false;
  for (const auto& e : fs::directory_iterator(fs::path(ReadThemeManager::themeFilePath()).parent_path()))
    if (e.path().filename().string().rfind("theme.json.broken", 0) == 0)
      kept = *base::readFile(e.path()) == "{\"broken\"";
  EXPECT_TRUE(kept);
}

TEST_F(Themes, AShortListStillAnswersDayAndNightThemes) {
  base::createDirectories(fs::path(ReadThemeManager::themeFilePath()).parent_path());
  base::writeFile(ReadThemeManager::themeFilePath(), "[]");
  // An empty list counts 0 themes, yet the current and night themes still answer the default day
  // and night values.
  EXPECT_EQ(themes().numberOfThemes(), 0);
  EXPECT_EQ(themes().getCurTheme()->themeName(), "经典白");
  EXPECT_EQ(themes().getNeightTheme()->fontColor(), "afb7c5");
}

}  // namespace
