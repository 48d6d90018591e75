#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "base/Files.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "base/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class StorageTest : public base::testing::TestEnvironment {};

TEST_F(StorageTest, DefaultsKeepTypesAndSurviveARestart) {
  auto& d = base::UserDefaults::standard();
  d.setBool("haveEvaluateChecked", false);
  d.setInteger("launches", 3);
  d.setString("curVersion", "1.0.0");
  d.setDate("checkUpdateTime", 1700000000.5);
  d.setData("blob", std::string("\x00\x01\xff", 3));
  EXPECT_TRUE(d.synchronize());

  base::UserDefaults::reload();  // as a new launch would
  EXPECT_TRUE(d.objectExists("haveEvaluateChecked"));
  EXPECT_FALSE(d.boolForKey("haveEvaluateChecked"));
  EXPECT_FALSE(d.objectExists("firshRead"));
  EXPECT_EQ(d.integerForKey("launches"), 3);
  EXPECT_EQ(d.stringForKey("curVersion"), "1.0.0");
  EXPECT_EQ(d.dateForKey("checkUpdateTime"), 1700000000.5);
  EXPECT_EQ(d.dataForKey("blob"), std::string("\x00\x01\xff", 3));
  EXPECT_FALSE(d.dateForKey("curVersion").has_value());

  d.remove("launches");
  runUntilIdle();  // the change is saved on the next turn without synchronize()
  base::UserDefaults::reload();
  EXPECT_FALSE(d.objectExists("launches"));
}

TEST_F(StorageTest, TornDefaultsFileIsSetAsideNotOverwritten) {
  const fs::path file = base::Sandbox::preferences() / "defaults.json";
  ASSERT_TRUE(base::writeFile(file, "{\"curVersion\": {\"string\": \"1.0"));  // cut short
  expectErrorLog("set aside");

  auto& d = base::UserDefaults::standard();
  EXPECT_FALSE(d.objectExists("curVersion"));
  d.setString("curVersion", "2.0");
  EXPECT_TRUE(d.synchronize());

  auto aside = fs::path(file.string() + ".broken-1");
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(base::readFile(aside), "{\"curVersion\": {\"string\": \"1.0");
}

TEST_F(StorageTest, SettingsPersistAndTheEnvironmentWins) {
  EXPECT_EQ(base::Settings::string("server_base_url", "http://127.0.0.1:1"), "http://127.0.0.1:1");
  ASSERT_TRUE(base::Settings::set("server_base_url", "http://127.0.0.1:8080/"));
  base::Settings::reload();
  EXPECT_EQ(base::Settings::get("server_base_url"), "http://127.0.0.1:8080/");

  EXPECT_EQ(base::Settings::environmentName("network.status"), "PELMARO_NETWORK_STATUS");
  ::setenv("PELMARO_SERVER_BASE_URL", "http://127.0.0.1:9/", 1);
  EXPECT_EQ(base::Settings::get("server_base_url"), "http://127.0.0.1:9/");
  ::unsetenv("PELMARO_SERVER_BASE_URL");
  EXPECT_EQ(base::Settings::number("missing", 4.5), 4.5);
  ASSERT_TRUE(base::Settings::set("flag", "yes"));
  EXPECT_TRUE(base::Settings::boolean("flag", false));
}

TEST_F(StorageTest, AtomicWriteFailingAtAnyStepKeepsTheOldFile) {
  const fs::path file = home() / "ReadCore" / "bookrecord.json";
  ASSERT_TRUE(base::writeFileAtomically(file, "old"));
  using F = base::testing::AtomicWriteFault;
  for (F fault : {F::Write, F::Fsync, F::Rename}) {
    SCOPED_TRACE(static_cast<int>(fault));
    base::testing::setAtomicWriteFault(fault);
    expectErrorLog("cannot write");
    EXPECT_FALSE(base::writeFileAtomically(file, "new"));
    EXPECT_EQ(base::readFile(file), "old");
  }
  base::testing::setAtomicWriteFault(F::None);
  // No temporary file is left behind by the failed attempts.
  int entries = 0;
  for (auto& e : fs::directory_iterator(file.parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(base::writeFileAtomically(file, "new"));
  EXPECT_EQ(base::readFile(file), "new");
}

TEST_F(StorageTest, AtomicWriteIgnoresATemporaryFileLeftByACrash) {
  const fs::path file = home() / "shelfRecord";
  ASSERT_TRUE(base::writeFileAtomically(file, "kept"));
  ASSERT_TRUE(base::writeFile(home() / ".shelfRecord.tmp-1.1.1", "half"));  // a crash mid-write
  EXPECT_EQ(base::readFile(file), "kept");
  EXPECT_TRUE(base::writeFileAtomically(file, "next"));
  EXPECT_EQ(base::readFile(file), "next");
}

TEST_F(StorageTest, RemoveTreeRefusesToLeaveItsRoot) {
  const fs::path root = home() / "Library";
  ASSERT_TRUE(base::writeFile(root / "a" / "b.txt", "x"));
  ASSERT_TRUE(base::writeFile(home() / "Libraryx" / "keep.txt", "x"));
  struct Row {
    fs::path path;
    bool allowed;
  };
  std::vector<Row> rows = {
      {root / ".." / "Libraryx", false}, {home() / "Libraryx", false}, {root, false}, {"/", false}, {root / "a", true}};
  for (auto& row : rows) {
    SCOPED_TRACE(row.path.string());
    if (!row.allowed) expectErrorLog("refusing to remove");
    EXPECT_EQ(base::removeTree(row.path, root), row.allowed);
  }
  EXPECT_TRUE(fs::exists(home() / "Libraryx" / "keep.txt"));
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_TRUE(fs::exists(root));
}

TEST_F(StorageTest, FolderSizeAndWalk) {
  ASSERT_TRUE(base::writeFile(home() / "Images" / "1", "12345"));
  ASSERT_TRUE(base::writeFile(home() / "Images" / "sub" / "2", "123"));
  EXPECT_EQ(base::fileSize(home() / "Images"), 8u);
  int files = 0;
  base::walkFolder(home() / "Images", [&](const fs::path&, bool dir) { files += dir ? 0 : 1; });
  EXPECT_EQ(files, 2);
}

}  // namespace
