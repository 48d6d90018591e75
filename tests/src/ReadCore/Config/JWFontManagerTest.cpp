/*
 * Tests how the shared font manager handles user font files, each test in a fresh environment with
 * the registry's isolated font set. Adding a file reads its family, and a new family is written to
 * a JSON record keyed by family name. Loading registers one recorded family at a time with the
 * font registry. Removal deletes the file and rewrites the record. base::resetSharedInstances
 * drops the singleton, so the next fonts() call rebuilds the manager from the record file as after
 * a relaunch.
 */
#include <gtest/gtest.h>

#include "OlderPanels/Records/VQResource.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Shared.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/FontRegistry.h"
#include "support/FontCollection.h"

namespace {

namespace fs = std::filesystem;

// Only the tests that need this font use it, and they skip when the host lacks the file.
const fs::path kSecondFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

class UserFonts : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    // If the isolated font set cannot be switched on, the test stops here before the manager is
    // touched.
    ASSERT_TRUE(gfx::FontRegistry::useIsolatedFontSet());
  }
  // Answers the current shared instance on each call, so after a reset it answers a freshly built
  // manager.
  static JWFontManager& fonts() { return JWFontManager::sharedManager(); }
  // Copies a font file into the fonts' "localFont" folder and answers its new path.
  std::string install(const fs::path& from) {
    // Overwriting lets a test install the same file again in one run without the copy failing.
    fs::path to = fs::path(fonts().localTtfDirectory()) / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to.string();
  }
  std::string installSmiley() { return install(fixture("fonts/SmileySans-Oblique.ttf")); }
  // Parses the record strictly and dereferences both results, so callers use it only after an add
  // or a remove has written the file.
  static nlohmann::json record() { return *base::parseJsonStrict(*base::readFile(JWFontManager::fontRecordPath())); }
  // Linear scan for an exact family name in the registry's current list.
  static bool registered(const std::string& family) {
    for (const auto& f : gfx::FontRegistry::familyNames())
      if (f == family) return true;
    return false;
  }
};

// Construction makes both folders but writes no record until a family is added; with no fonts,
// index -1 and index 0 both answer empty, and an unknown family answers -1.
TEST_F(UserFonts, FirstLaunchMakesTheFoldersAndNoRecord) {
  // The first call builds the singleton, so the checks below see what construction made.
  fonts();
  EXPECT_TRUE(fs::is_directory(fonts().ttfDirectory()));
  EXPECT_TRUE(fs::is_directory(fonts().localTtfDirectory()));
  EXPECT_FALSE(fs::exists(JWFontManager::fontRecordPath()));
  EXPECT_FALSE(fonts().getFontAtIndex(-1));
  EXPECT_FALSE(fonts().getFontAtIndex(0));
  EXPECT_EQ(fonts().indexOfFont("Smiley Sans"), -1);
}

TEST_F(UserFonts, AddingAFileRecordsItsFamilyAndSurvivesARestart) {
  const std::string path = installSmiley();
  ASSERT_TRUE(fonts().addFontWithFile(path));
  EXPECT_FALSE(registered("Smiley Sans"));  // recorded, not left registered

  auto j = record();
  ASSERT_EQ(j.size(), 1u);
  ASSERT_TRUE(j.contains("Smiley Sans"));
  const auto& r = j["Smiley Sans"];
  EXPECT_EQ(r["bLocal"], true);
  // The stored path is relative to the app root, res_name is the file name without its extension,
  // and size is the copied file's byte count.
  EXPECT_EQ(r["resourcePath"], "ReadCore/TTFFont/localFont/SmileySans-Oblique.ttf");
  EXPECT_EQ(r["res_name"], "SmileySans-Oblique");
  EXPECT_EQ(r["ext"], "ttf");
  EXPECT_EQ(r["size"], fs::file_size(path));

  // A second add of the same family records nothing and says so.
  EXPECT_FALSE(fonts().addFontWithFile(path));
  // A path the test never created is refused as well.
  EXPECT_FALSE(fonts().addFontWithFile("/tmp/elsewhere.ttf"));

  // After the reset, the lookups below can only succeed if they were read back from the record
  // file.
  base::resetSharedInstances();
  EXPECT_TRUE(fonts().bTTFFont("Smiley Sans"));
  EXPECT_EQ(fonts().getFontAtIndex(0), "Smiley Sans");
  // Index lookups answer the family, while getFontNameAtIndex answers the recorded res_name.
  EXPECT_EQ(fonts().getFontNameAtIndex(0), "SmileySans-Oblique");
  EXPECT_EQ(fonts().getLocalFontArray().size(), 1u);
  EXPECT_EQ(fonts().getLocalFontFileArray(), std::vector<std::string>{"SmileySans-Oblique.ttf"});
}

TEST_F(UserFonts, AFileOfAFamilyTheSystemKnowsIsNotRecorded) {
  // The system font's own file adds no new family.
  const std::string path = install(gfx::FontRegistry::systemFontFile());
  EXPECT_FALSE(fonts().addFontWithFile(path));
  // The record file is not even created when nothing is added.
  EXPECT_FALSE(fs::exists(JWFontManager::fontRecordPath()));
}

// A collection is recorded under the first family (by name) that the font system does not list
// now, the font in use included; when that family is recorded already, the collection is not
// recorded at all, not under a later family of its own. The upload's judging agrees.
TEST_F(UserFonts, ACollectionIsRecordedUnderTheFirstFamilyItAddsOrNotAtAll) {
  // A collection is built from the mono fixture plus a second family, "Twin Mono". By name "DejaVu
  // Sans Mono" comes first, so it is chosen unless it is excluded.
  const std::string mono = base::readFile(fixture("fonts/DejaVuSansMono.ttf")).value_or("");
  const std::string pair = fonttest::collectionWithSecondFamily(mono, "Twin Mono");
  ASSERT_FALSE(pair.empty());
  const fs::path local = fonts().localTtfDirectory();
  // The rows are traced this way. With the mono file recorded but not loaded, DejaVu is not listed
  // by the system, so it is the first candidate; it is already recorded, so the add is refused.
  // Once it is loaded it is listed, so "Twin Mono" becomes the first candidate and is recorded.
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> recorded;  // file name, bytes
    std::string inUse;
    std::optional<std::string> family;  // recorded under, or refused
  } rows[] = {
      {"nothing recorded", {}, "", "DejaVu Sans Mono"},
      {"its first family recorded", {{"mono.ttf", mono}}, "", std::nullopt},
      {"its first family recorded and in use", {{"mono.ttf", mono}}, "DejaVu Sans Mono", "Twin Mono"},
      {"the same collection recorded", {{"before.ttc", pair}}, "", std::nullopt},
      {"the same collection recorded and in use", {{"before.ttc", pair}}, "DejaVu Sans Mono", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Switching to the system font first leaves no user font in use, so each removal below can
    // answer 0 rather than -2.
    fonts().setFont(JWFontManager::systemFontName());
    for (const auto& family : fonts().getFontArray()) ASSERT_EQ(fonts().removeFontWithName(family), 0);
    for (const auto& [name, bytes] : row.recorded) {
      ASSERT_TRUE(base::writeFile(local / name, bytes));
      ASSERT_TRUE(fonts().addFontWithFile((local / name).string()));
    }
    // This snapshot is the family list before the collection is added; getFontArray is sorted by
    // name, which is why the expectation is sorted after a push.
    std::vector<std::string> expected = fonts().getFontArray();
    if (!row.inUse.empty()) {
      // Loading makes the family listed by the font system, which changes which family counts as
      // new.
      ASSERT_TRUE(fonts().loadTTF(row.inUse));
    }

    const fs::path file = local / "pair.ttc";
    ASSERT_TRUE(base::writeFile(file, pair));
    // newFamilyInFile only judges and records nothing, and its answer must agree with what
    // addFontWithFile then does.
    EXPECT_EQ(fonts().newFamilyInFile(file.string()), row.family);
    EXPECT_EQ(fonts().addFontWithFile(file.string()), row.family.has_value());
    if (row.family) {
      expected.push_back(*row.family);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(record()[*row.family]["resourcePath"], "ReadCore/TTFFont/localFont/pair.ttc");
    }
    EXPECT_EQ(fonts().getFontArray(), expected);
    // Removing the file lets the next row write it again from scratch.
    fs::remove(file);
  }
}

TEST_F(UserFonts, LoadingRegistersOneUserFontAtATime) {
  if (!fs::exists(kSecondFont)) GTEST_SKIP() << "no second font file on this system";
  ASSERT_TRUE(fonts().addFontWithFile(installSmiley()));
  ASSERT_TRUE(fonts().addFontWithFile(install(kSecondFont)));
  // Two families are recorded, and getFontArray answers them sorted by name.
  EXPECT_EQ(fonts().getFontArray(), (std::vector<std::string>{"DejaVu Serif", "Smiley Sans"}));

  EXPECT_TRUE(fonts().loadTTF("Smiley Sans"));
  EXPECT_TRUE(registered("Smiley Sans"));
  // A repeat load answers false but leaves the family registered.
  EXPECT_FALSE(fonts().loadTTF("Smiley Sans"));  // already loaded
  EXPECT_TRUE(registered("Smiley Sans"));
  EXPECT_FALSE(fonts().loadTTF("Unrecorded"));

  // Loading a second family unregisters the first, and lastFontName follows the family just
  // loaded.
  EXPECT_TRUE(fonts().loadTTF("DejaVu Serif"));
  EXPECT_FALSE(registered("Smiley Sans"));
  EXPECT_TRUE(registered("DejaVu Serif"));
  EXPECT_EQ(fonts().lastFontName(), "DejaVu Serif");

  // Choosing the system font answers false, yet it still unregisters the user font and updates
  // lastFontName; choosing a recorded family answers true and registers it.
  EXPECT_FALSE(fonts().setFont(JWFontManager::systemFontName()));
  EXPECT_FALSE(registered("DejaVu Serif"));
  EXPECT_EQ(fonts().lastFontName(), JWFontManager::systemFontName());
  EXPECT_TRUE(fonts().setFont("Smiley Sans"));
  EXPECT_TRUE(registered("Smiley Sans"));
}

// Removal answers -2 for the family in use and keeps its file, -1 for an unknown name, an empty
// name or an unknown path, and 0 after deleting the file and its record entry.
TEST_F(UserFonts, RemovingAnswersByWhetherTheFontIsInUse) {
  if (!fs::exists(kSecondFont)) GTEST_SKIP() << "no second font file on this system";
  const std::string smiley = installSmiley();
  const std::string serif = install(kSecondFont);
  ASSERT_TRUE(fonts().addFontWithFile(smiley));
  ASSERT_TRUE(fonts().addFontWithFile(serif));
  ASSERT_TRUE(fonts().loadTTF("Smiley Sans"));

  EXPECT_EQ(fonts().removeFontWithName("Smiley Sans"), -2);
  EXPECT_TRUE(fs::exists(smiley));
  EXPECT_EQ(fonts().removeFontWithName("Nope"), -1);
  EXPECT_EQ(fonts().removeFontWithName(""), -1);
  EXPECT_EQ(fonts().removeFontWithPath("/tmp/x.ttf"), -1);
  EXPECT_EQ(fonts().removeFontWithPath(serif), 0);
  EXPECT_FALSE(fs::exists(serif));
  EXPECT_FALSE(record().contains("DejaVu Serif"));
  EXPECT_TRUE(fonts().bTTFFont("Smiley Sans"));
}

// Removing the last family writes an empty object instead of deleting the record, and a relaunch
// then finds no fonts.
TEST_F(UserFonts, RemovingTheLastFontWritesAnEmptyRecord) {
  const std::string smiley = installSmiley();
  ASSERT_TRUE(fonts().addFontWithFile(smiley));
  EXPECT_EQ(fonts().removeFontWithName("Smiley Sans"), 0);
  EXPECT_FALSE(fs::exists(smiley));
  EXPECT_EQ(record(), nlohmann::json::object());
  base::resetSharedInstances();
  EXPECT_TRUE(fonts().getFontArray().empty());
}

// A resource path climbing out of the font folder with ".." must not cause a deletion there, even
// though removing it reports success.
TEST_F(UserFonts, OnlyFilesOfTheFontFolderAreEverDeleted) {
  const fs::path outside = home() / "Documents" / "keep.txt";
  base::writeFile(outside, "keep");
  auto r = std::make_shared<VQResource>();
  r->setExtInfo("Tampered");
  r->setResourcePath("ReadCore/TTFFont/../../../Documents/keep.txt");
  // The resource is recorded under the name set as its ext info, which is the name used for
  // removal below.
  ASSERT_TRUE(fonts().addFontWithTTFResource(r));
  EXPECT_FALSE(fonts().addFontWithTTFResource(r));  // family already recorded
  EXPECT_EQ(fonts().removeFontWithName("Tampered"), 0);
  EXPECT_TRUE(fs::exists(outside));
}

// The record parses as JSON but is an array, not an object. It is logged, moved out of place, and
// the manager starts with no fonts.
TEST_F(UserFonts, AnUnreadableRecordIsSetAside) {
  base::createDirectories(fs::path(JWFontManager::fontRecordPath()).parent_path());
  base::writeFile(JWFontManager::fontRecordPath(), "[\"x\"]");
  expectErrorLog("set aside");
  EXPECT_TRUE(fonts().getFontArray().empty());
  EXPECT_FALSE(fs::exists(JWFontManager::fontRecordPath()));
}

// The settings manager answers the system font for a name that is not recorded, yet it keeps that
// name, so recording the family later makes getFontName answer it without setting it again.
TEST_F(UserFonts, SettingsKnowTheUserFontOnlyWhenRecorded) {
  ReadConfigManager::sharManager().setFontName("Smiley Sans");
  EXPECT_EQ(ReadConfigManager::sharManager().getFontName(), JWFontManager::systemFontName());
  ASSERT_TRUE(fonts().addFontWithFile(installSmiley()));
  EXPECT_EQ(ReadConfigManager::sharManager().getFontName(), "Smiley Sans");
}

}  // namespace
