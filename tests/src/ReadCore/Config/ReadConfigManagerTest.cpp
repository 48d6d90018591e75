/*
 * Tests the shared reader-settings manager against its JSON settings file. The tests cover the
 * defaults written on first launch, saving on change, how stored values are checked on load, and
 * font size limits by device idiom. They also cover tablet doubling, layout styles tied to
 * spacing, night mode, font name fallback, and snapshots read from another thread. restart()
 * destroys both the settings and theme singletons, so the next access reloads from disk. Tests
 * that seed a file write it before the first access so that construction reads it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/Font.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ReaderSettings : public base::testing::TestEnvironment {
 protected:
  static ReadConfigManager& settings() { return ReadConfigManager::sharManager(); }
  static json file() { return *base::parseJsonStrict(*base::readFile(ReadConfigManager::configFilePath())); }
  // Creates the folder first, because the fresh environment may not have it yet.
  static void writeSettings(const json& j) {
    base::createDirectories(fs::path(ReadConfigManager::configFilePath()).parent_path());
    base::writeFile(ReadConfigManager::configFilePath(), base::writeJson(j));
  }
  static void restart() {
    ReadConfigManager::destroy();
    ReadThemeManager::destory();
  }
};

TEST_F(ReaderSettings, FirstLaunchWritesTheDefaults) {
  settings();
  auto j = file();
  // The default file holds 26 keys, including nested objects for the day and night themes.
  EXPECT_EQ(j.size(), 26u);
  EXPECT_EQ(j["fontsize"], 19);
  EXPECT_EQ(j["fontcolor"], "000000");
  EXPECT_EQ(j["linespacing"], 11);
  EXPECT_EQ(j["paragraphspacing"], 20);
  EXPECT_EQ(j["frameinsetx"], 25);
  EXPECT_EQ(j["frameinsety"], 30);
  EXPECT_EQ(j["brightpercent"], 80);
  EXPECT_EQ(j["turnPageAnimation"], 1);
  EXPECT_EQ(j["oneLineWhenTurnPage"], true);
  EXPECT_EQ(j["screenNoFade"], true);
  // The default body font is the system font at 18 and the title font is the bold system font at
  // 12, stored by name.
  EXPECT_EQ(j["fontname"], gfx::Font::systemFont(18).fontName());
  EXPECT_EQ(j["titlefontname"], gfx::Font::boldSystemFont(12).fontName());
  EXPECT_EQ(j["curtheme"]["themename"], "经典白");
  EXPECT_EQ(j["neighttheme"]["fontcolor"], "afb7c5");
}

TEST_F(ReaderSettings, ChangesSurviveARestartWithTheParagraphSpacingKept) {
  // Layout style 2 sets paragraph spacing to 12 instead of the default 20, and that spacing is
  // what is saved and later reloaded.
  settings().setLayoutStyle(2);
  settings().setFontColor("3a3f3b");
  settings().setBrightPercent(55);
  EXPECT_EQ(file()["paragraphspacing"], 12);
  restart();
  EXPECT_EQ(settings().getParagraphSpacing(), 12);
  EXPECT_EQ(settings().getLayoutStyle(), 2);
  EXPECT_EQ(settings().getFontColor(), "3a3f3b");
  EXPECT_EQ(settings().getBrightPercent(), 55);
  EXPECT_EQ(file()["paragraphspacing"], 12);
}

TEST_F(ReaderSettings, ASettingSetToItsValueLeavesTheFileAloneAndANewValueIsSaved) {
  auto& s = settings();
  // Every save replaces the file by a new one: its inode tells whether a save happened.
  auto inode = [] {
    struct stat st {};
    EXPECT_EQ(::stat(ReadConfigManager::configFilePath().c_str(), &st), 0);
    return st.st_ino;
  };
  const auto first = inode();
  // Each setting is set to its current value; for the underline, the call made matches its current
  // state, so none of them should save.
  s.setTurnPageAnimation(s.getTurnPageAnimation());
  s.setScreenNoFade(s.getScreenNoFade());
  if (s.isUnderLine())
    s.openUnderLine();
  else
    s.shutUnderLine();
  EXPECT_EQ(inode(), first);
  const bool noFade = !s.getScreenNoFade();
  // Flipping a value must save, which gives the file a new inode.
  s.setScreenNoFade(noFade);
  EXPECT_NE(inode(), first);
  restart();
  EXPECT_EQ(settings().getScreenNoFade(), noFade);
}

TEST_F(ReaderSettings, TurnPageAnimationOutsideTheModesReadsAsSlide) {
  // Only 0 and 2 are kept as stored. The value 3, the value -1, a string, and a missing key (the
  // null row omits it) all load as 1. The font size of 21 loading each time shows that the rest of
  // the file is still read.
  const std::vector<std::pair<json, int>> rows = {{3, 1}, {-1, 1}, {"x", 1}, {json(), 1}, {0, 0}, {2, 2}};
  for (const auto& [value, expected] : rows) {
    SCOPED_TRACE(value.dump());
    json j = {{"fontsize", 21}};
    if (!value.is_null()) j["turnPageAnimation"] = value;
    writeSettings(j);
    restart();
    EXPECT_EQ(settings().getTurnPageAnimation(), expected);
    EXPECT_EQ(settings().getFontSize(), 21);
  }
}

TEST_F(ReaderSettings, MistypedKeysKeepTheirDefaults) {
  // Each wrongly typed key falls back on its own. The string font size gives 19, and the string
  // theme gives the default day theme. The number 1 for night mode is taken as true. The numeric
  // colour is replaced by the default in the file.
  writeSettings({{"fontsize", "30"}, {"fontcolor", 5}, {"isneightmode", 1}, {"curtheme", "x"}});
  EXPECT_EQ(settings().getFontSize(), 19);
  EXPECT_TRUE(settings().isNeightMode());
  EXPECT_EQ(settings().dayTheme().themeName(), "经典白");
  EXPECT_EQ(file()["fontcolor"], "000000");
}

TEST_F(ReaderSettings, AnUnreadableFileIsSetAsideAndNotOverwritten) {
  // A file that parses to an array is not a valid settings file.
  writeSettings(json::array({1}));
  expectErrorLog("set aside");
  EXPECT_EQ(settings().getFontSize(), 19);
  // The defaults are not written back over the missing file after it is set aside.
  EXPECT_FALSE(fs::exists(ReadConfigManager::configFilePath()));
  bool kept = false;
  // The set-aside copy is found by its name prefix and must hold the original bytes.
  for (const auto& e : fs::directory_iterator(fs::path(ReadConfigManager::configFilePath()).parent_path()))
    if (e.path().filename().string().rfind("quillonconfig.json.broken", 0) == 0)
      kept = *base::readFile(e.path()) == "[1]";
  EXPECT_TRUE(kept);
}

TEST_F(ReaderSettings, FontSizeStepsAndLimitsOnPhoneAndPad) {
  struct Row {
    bool pad;
    int high, low;
  };
  // The phone range is 12 to 32 and the tablet range is 16 to 50, in steps of 2. Two below a
  // limit, canIncreaseFontSize already answers false, yet increaseFontSize still takes the last
  // step to the limit and only then refuses.
  for (const Row& row : {Row{false, 32, 12}, Row{true, 50, 16}}) {
    SCOPED_TRACE(row.pad ? "pad" : "phone");
    // The idiom comes from an injected function, so both branches run on one host.
    ReadConfigManager::setPadIdiomReader([pad = row.pad] { return pad; });
    settings().setFontSizeTo(row.high - 2);
    EXPECT_FALSE(settings().canIncreaseFontSize());
    EXPECT_TRUE(settings().increaseFontSize());
    EXPECT_EQ(settings().getFontSize(), row.high);
    EXPECT_FALSE(settings().increaseFontSize());
    EXPECT_EQ(file()["fontsize"], row.high);

    settings().setFontSizeTo(row.low + 2);
    EXPECT_FALSE(settings().canDecreaseFontSize());
    EXPECT_TRUE(settings().decreaseFontSize());
    EXPECT_EQ(settings().getFontSize(), row.low);
    EXPECT_FALSE(settings().decreaseFontSize());
    EXPECT_EQ(settings().getFontSize(), row.low);
  }
}

// On a tablet the getters double line spacing (11 to 22), paragraph spacing (20 to 40) and the
// insets (25 to 50, 30 to 60), but section spacing stays 33. The file keeps the undoubled 11.
TEST_F(ReaderSettings, TabletDoublesSpacingAndMarginsButNotSectionSpacing) {
  ReadConfigManager::setPadIdiomReader([] { return true; });
  EXPECT_EQ(settings().getLineSpacing(), 22);
  EXPECT_EQ(settings().getParagraphSpacing(), 40);
  EXPECT_EQ(settings().getFrameInsetX(), 50);
  EXPECT_EQ(settings().getFrameInsetY(), 60);
  EXPECT_EQ(settings().getSectionSpacing(), 33);
  EXPECT_EQ(file()["linespacing"], 11);
}

// The metrics bundle must match each single getter for both idioms; for example, custom paragraph
// spacing 15 reads as 30 on a tablet.
TEST_F(ReaderSettings, PageMetricsAnswerAsTheSingleGetters) {
  for (bool pad : {false, true}) {
    SCOPED_TRACE(pad);
    ReadConfigManager::setPadIdiomReader([pad] { return pad; });
    settings().setFontSizeTo(21);
    settings().setCustomLineSpacing(7);
    settings().setCustomParagraphSpacing(15);
    settings().setframeInsetY(pad ? 12 : 17);
    const auto m = settings().pageMetrics();
    EXPECT_EQ(m.fontSize, settings().getFontSize());
    EXPECT_EQ(m.titleFontSize, settings().getTitleFontSize());
    EXPECT_EQ(m.lineSpacing, settings().getLineSpacing());
    EXPECT_EQ(m.paragraphSpacing, settings().getParagraphSpacing());
    EXPECT_EQ(m.sectionSpacing, settings().getSectionSpacing());
    EXPECT_EQ(m.frameInsetY, settings().getFrameInsetY());
    EXPECT_EQ(m.paragraphSpacing, pad ? 30 : 15);
  }
}

// In style 1, setting the font size to 22 moves line spacing from 11 to 13. In style 2, a size of
// 16 leaves the style's 8 as it is.
TEST_F(ReaderSettings, FontSizeMovesLineSpacingOnlyInStyleOne) {
  settings().setFontSizeTo(22);
  EXPECT_EQ(settings().getLineSpacing(), 13);
  EXPECT_EQ(settings().getLayoutStyle(), 1);
  settings().setLayoutStyle(2);
  settings().setFontSizeTo(16);
  EXPECT_EQ(settings().getLineSpacing(), 8);

  // Each pair maps a custom line spacing to the layout style it should select.
  const std::vector<std::pair<int, int>> styles = {{8, 2}, {9, 1}, {10, 4}, {11, 1}, {12, 3}, {13, 1}, {14, 4}, {7, 4}};
  for (auto [spacing, style] : styles) {
    SCOPED_TRACE(spacing);
    settings().setCustomLineSpacing(spacing);
    EXPECT_EQ(settings().getLayoutStyle(), style);
  }
}

// Type 2 is ignored without a save, so the stored type stays 1. Type 0 resets the font size to the
// default 19 and saves.
TEST_F(ReaderSettings, ChangeFontSizeTypeAcceptsOnlyZeroAndOne) {
  settings().setFontSizeTo(25);
  const auto before = *base::readFile(ReadConfigManager::configFilePath());
  settings().setChangeFontSizeType(2);
  EXPECT_EQ(*base::readFile(ReadConfigManager::configFilePath()), before);
  EXPECT_EQ(settings().getChangeFontSizeType(), 1);
  settings().setChangeFontSizeType(0);
  EXPECT_EQ(settings().getFontSize(), 19);
  EXPECT_EQ(file()["changeFontSizeType"], 0);
}

// Theme 4 draws with an image. Night mode swaps in the night theme's colours and gives image names
// a "_neight" suffix, and shutting it restores the theme's image.
TEST_F(ReaderSettings, NightModeAnswersWithTheNightTheme) {
  auto paper = ReadThemeManager::shareManager().getThemeAtIndex(4);
  settings().setCurTheme(*paper);
  EXPECT_EQ(settings().getFontColor(), "000000");
  settings().openNeightMode();
  EXPECT_EQ(settings().getFontColor(), "afb7c5");
  EXPECT_EQ(settings().getCurTheme()->backGroundColor(), "23272e");
  EXPECT_EQ(ImgManager::getImageNameWithName("btn"), "btn_neight");
  settings().shutNeightMode();
  EXPECT_EQ(settings().getCurTheme()->backImage(), "theme_paper");
  EXPECT_EQ(ImgManager::getImageNameWithName("btn"), "btn");
}

// An unknown font name turns TTF use off and answers the system font, while the file still keeps
// the name as it was given.
TEST_F(ReaderSettings, FontNameFallsBackToTheSystemFontForUnknownNames) {
  settings().setTTF("Smiley Sans");
  EXPECT_TRUE(settings().isUseTTF());
  settings().setFontName("No Such Font");
  EXPECT_FALSE(settings().isUseTTF());
  EXPECT_EQ(settings().getFontName(), gfx::Font::systemFont(18).fontName());
  EXPECT_EQ(file()["fontname"], "No Such Font");
  EXPECT_EQ(settings().getFont().fontName(), gfx::Font::systemFont(18).fontName());
}

// A layout thread copies whole config snapshots while the main thread alternates styles 1 and 2,
// and counts any copy that mixes values from both. It also calls the single getters during the
// writes.
TEST_F(ReaderSettings, LayoutReadsAConsistentSnapshotWhileMainChangesStyles) {
  settings();
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread layout([&] {
    while (!stop) {
      JWReadConfig c = settings().config();
      // Styles 1 and 2 differ in every value; a snapshot must hold one of them whole.
      bool one = c.lineSpacing == 11 && c.paragraphSpacing == 20 && c.frameInsetX == 25 && c.frameInsetY == 30;
      bool two = c.lineSpacing == 8 && c.paragraphSpacing == 12 && c.frameInsetX == 20 && c.frameInsetY == 26;
      if (!one && !two) ++torn;
      settings().getFontColor();
      settings().getLineSpacing();
    }
  });
  // With 300 passes, the last index 299 is odd and selects style 2, so the saved line spacing is
  // 8.
  for (int i = 0; i < 300; ++i) settings().setLayoutStyle(i % 2 ? 2 : 1);
  stop = true;
  layout.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(file()["linespacing"], 8);
}

}  // namespace
