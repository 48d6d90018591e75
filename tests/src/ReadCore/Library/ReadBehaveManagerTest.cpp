/*
 * Tests the reading-record store. It derives a record name from a book path and keeps each book's
 * contents, bookmarks and read position in ReadCore, as that name plus "_title.json", "_mark.json"
 * or "_readenv.json"; online books use ReadCore/OnlineReadCore instead.
 * ReadBehaveManager::destory() drops the shared store, so the next shareManager() call must read
 * these files again, and tests use it to show what reached disk. Further cases cover the bookmark
 * range question, names too long for a file name, broken files set aside, and a worker thread
 * using the store alongside the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "ReadCore/Library/ReadBehaveManager.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

class ReadingRecords : public base::testing::TestEnvironment {
 protected:
  // The record name is "novel.txt", so its files are ReadCore/novel.txt plus a suffix, the names
  // localFile builds.
  std::string bookPath() const { return home().string() + "/Documents/novel.txt"; }
  // The VQOnlineReadData marker makes the record name vq_42.
  std::string onlinePath() const { return ToolUtility::libraryDirectory() + "/ReadCore/VQOnlineReadData/vq_42"; }
  std::string localFile(const char* suffix) const {
    return ToolUtility::libraryDirectory() + "/ReadCore/novel.txt" + suffix;
  }
  static std::shared_ptr<JWBookMark> mark(const std::string& name, float percent) {
    auto m = std::make_shared<JWBookMark>();
    m->setName(name);
    m->setPercent(percent);
    m->setTime("2026-12-14 10:00:00");
    m->setSection("第一章");
    return m;
  }
  static ReadBehaveManager& store() { return ReadBehaveManager::shareManager(); }
  // Both optionals are dereferenced, so this is used only on files that must exist and parse.
  static nlohmann::json readJson(const std::string& file) { return *base::parseJsonStrict(*base::readFile(file)); }
};

TEST_F(ReadingRecords, RecordNamesComeFromThePathMarkers) {
  struct Row {
    std::string path;
    std::optional<std::string> name;
  };
  // The name is the text after a ZSOnlineReadData, VQOnlineReadData, Downloads or Documents
  // folder, subfolders included. A path with none of these has no name.
  const std::vector<Row> rows = {
      {"/h/Library/Application Support/ReadCore/ZSOnlineReadData/abc123", "abc123"},
      {"/h/Library/Application Support/ReadCore/VQOnlineReadData/vq_9", "vq_9"},
      {"/h/Library/Application Support/Downloads/书.txt", "书.txt"},
      {"/h/Documents/sub/a.epub", "sub/a.epub"},
      {"/h/elsewhere/a.txt", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ReadBehaveManager::recordNameFromPath(row.path), row.name);
  }
}

TEST_F(ReadingRecords, ContentsAreNoneWithoutAFileAndSurviveARestart) {
  // With no file there is no value at all, not an empty list.
  EXPECT_FALSE(store().getTitleArray(bookPath(), false).has_value());

  auto t = std::make_shared<JWBookTitle>();
  t->setName("第一章");
  t->setPos(4096);
  t->setOffset(-1);
  t->setPercent(1.5f);
  store().saveBookTitleFilePathIsOnline({t, std::make_shared<JWBookTitle>()}, bookPath(), false);

  auto file = readJson(localFile("_title.json"));
  ASSERT_TRUE(file.is_array());
  ASSERT_EQ(file.size(), 2u);
  // The offset of -1 is stored as UINT64_MAX, and 1.5 is exact in a float.
  EXPECT_EQ(file[0], (nlohmann::json{{"name", "第一章"}, {"pos", 4096u}, {"offset", UINT64_MAX}, {"percent", 1.5}}));

  // Dropping the store makes the next get read the file.
  ReadBehaveManager::destory();
  auto titles = store().getTitleArray(bookPath(), false);
  ASSERT_TRUE(titles.has_value());
  ASSERT_EQ(titles->size(), 2u);
  EXPECT_EQ((*titles)[0]->offset(), -1);
  // Each call gives new records: changing one changes nothing stored.
  (*titles)[0]->setName("changed");
  // This looks up by record name instead of path. "novel.txt" is what bookPath() maps to, and it
  // still gives the stored name.
  EXPECT_EQ((*store().getTitleArrayFromFileName("novel.txt", false))[0]->name(), "第一章");

  store().deleteTitle(bookPath(), false);
  EXPECT_FALSE(fs::exists(localFile("_title.json")));
  EXPECT_FALSE(store().getTitleArray(bookPath(), false).has_value());
}

TEST_F(ReadingRecords, BookmarksAppendAndTheLastDeletionRemovesTheFile) {
  store().saveBookMark(mark("a", 10), bookPath(), false);
  auto file = readJson(localFile("_mark.json"));
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].size(), 6u);
  // Saving the same mark again appends it rather than merging, giving two entries.
  store().saveBookMark(mark("a", 10), bookPath(), false);
  EXPECT_EQ(readJson(localFile("_mark.json")).size(), 2u);

  // Deleting by name removes one matching entry per call. Removing the last entry deletes the
  // file, after which getMarkArray gives no value.
  store().deleteMarkMarkNameIsOnline(bookPath(), "a", false);
  EXPECT_EQ(readJson(localFile("_mark.json")).size(), 1u);
  store().deleteMarkMarkNameIsOnline(bookPath(), "a", false);
  EXPECT_FALSE(fs::exists(localFile("_mark.json")));
  EXPECT_FALSE(store().getMarkArray(bookPath(), false).has_value());

  store().saveBookMark(mark("b", 20), bookPath(), false);
  // Deleting by index 0 also removes the file once the list is empty.
  store().deleteMarkMarkIndexIsOnline(bookPath(), 0, false);
  EXPECT_FALSE(fs::exists(localFile("_mark.json")));
}

TEST_F(ReadingRecords, DeletingOutsideTheListChangesNothing) {
  for (auto n : {"a", "b", "c"}) store().saveBookMark(mark(n, 10), bookPath(), false);
  const auto before = *base::readFile(localFile("_mark.json"));
  // Index 3 equals the count and -1 is below zero. These, like 5 and an unknown name below, leave
  // the file byte for byte as it was.
  store().deleteMarkMarkIndexIsOnline(bookPath(), 5, false);
  store().deleteMarkMarkIndexIsOnline(bookPath(), 3, false);
  store().deleteMarkMarkIndexIsOnline(bookPath(), -1, false);
  store().deleteMarkMarkNameIsOnline(bookPath(), "zzz", false);
  EXPECT_EQ(*base::readFile(localFile("_mark.json")), before);
  EXPECT_EQ(store().getMarkArray(bookPath(), false)->size(), 3u);
}

TEST_F(ReadingRecords, DeletionAfterARestartReachesTheFile) {
  store().saveBookMark(mark("a", 10), bookPath(), false);
  ReadBehaveManager::destory();
  // The new store loads the file before deleting from it, so the deletion reaches disk.
  store().deleteMarkMarkNameIsOnline(bookPath(), "a", false);
  EXPECT_FALSE(fs::exists(localFile("_mark.json")));
}

TEST_F(ReadingRecords, BookmarkRangeQuestion) {
  // With no bookmark file the answer is false, and a null index pointer is accepted.
  EXPECT_FALSE(store().existMarkOfFile(bookPath(), 0, 10, nullptr, false));
  // Saved in this order, the marks at 10, 35 and 30 get indices 0, 1 and 2.
  for (float p : {10.f, 35.f, 30.f}) store().saveBookMark(mark("m", p), bookPath(), false);

  struct Row {
    double from, to;
    bool found;
    int64_t index;
  };
  // A mark counts if its percent is at or after `from` and below `to`, and the smallest such mark
  // wins. `from` equal to `to` asks about a last page that reaches past `to`. When nothing is
  // found, the index stays -1.
  const std::vector<Row> rows = {
      {30, 36, true, 2},                                              // 30 is the smallest at or after 30
      {31, 34, false, -1},                                            // 35 is not below 34
      {0, 11, true, 0},    {36, 50, false, -1}, {50, 50, false, -1},  // nothing on the last page from 50 on
      {33, 33, true, 1},                                              // last page from 33: 35 is on it
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.from << "-" << row.to);
    int64_t index = -1;
    EXPECT_EQ(store().existMarkOfFile(bookPath(), row.from, row.to, &index, false), row.found);
    EXPECT_EQ(index, row.index);
  }
  // An empty path gives false.
  EXPECT_FALSE(store().existMarkOfFile("", 30, 36, nullptr, false));
}

TEST_F(ReadingRecords, LastPageRulesAndTheHundredPercentMark) {
  const std::string other = home().string() + "/Documents/other.txt";
  for (float p : {94.f, 97.f}) store().saveBookMark(mark("m", p), other, false);
  int64_t index = -1;
  // The marks at 94 and 97 are indices 0 and 1, and the last page from 95 holds 97.
  EXPECT_TRUE(store().existMarkOfFile(other, 95, 95, &index, false));
  EXPECT_EQ(index, 1);

  const std::string third = home().string() + "/Documents/third.txt";
  store().saveBookMark(mark("end", 100), third, false);
  // A mark at exactly 100 is not found, although 100 lies between 99 and 100.5.
  EXPECT_FALSE(store().existMarkOfFile(third, 99, 100.5, nullptr, false));
  // A bookmark at the book's start does not mark a last page that starts later, at or below 90
  // percent either; one on that page does.
  store().saveBookMark(mark("start", 0), third, false);
  // The mark at 0, index 1 of this book, does not count for a last page from 50.
  EXPECT_FALSE(store().existMarkOfFile(third, 50, 50, &index, false));
  store().saveBookMark(mark("on the page", 60), third, false);
  // The mark at 60, index 2, is the smallest at or after 50.
  EXPECT_TRUE(store().existMarkOfFile(third, 50, 50, &index, false));
  EXPECT_EQ(index, 2);
  // The first page of a one-page book starts at 0: its bookmark at 0 marks it.
  EXPECT_TRUE(store().existMarkOfFile(third, 0, 0, &index, false));
  // Index 1 is the mark at 0.
  EXPECT_EQ(index, 1);
}

TEST_F(ReadingRecords, OnlineAndLocalBooksOfOneNameAreKeptApart) {
  const std::string local = home().string() + "/Documents/vq_42";
  // Both books have the record name vq_42. The online mark goes under OnlineReadCore and the local
  // one goes directly in ReadCore, so neither file overwrites the other.
  store().saveBookMark(mark("online", 5), onlinePath(), true);
  store().saveBookMark(mark("local", 6), local, false);
  EXPECT_TRUE(fs::exists(ToolUtility::libraryDirectory() + "/ReadCore/OnlineReadCore/vq_42_mark.json"));
  EXPECT_TRUE(fs::exists(ToolUtility::libraryDirectory() + "/ReadCore/vq_42_mark.json"));
  EXPECT_EQ((*store().getMarkArray(onlinePath(), true))[0]->name(), "online");
  EXPECT_EQ((*store().getMarkArray(local, false))[0]->name(), "local");
  // Only a mark was saved for the local book, so it has no read position.
  EXPECT_FALSE(store().getReadEnv(local, false));
}

TEST_F(ReadingRecords, SavedPositionIsTheStoredObjectAndSurvivesARestart) {
  EXPECT_FALSE(store().getReadEnv(bookPath(), false));
  auto pos = mark("第三页", 42.5f);
  pos->setPos(3);
  pos->setOffset(120);
  store().saveReadEnv(pos, bookPath(), false);
  // The shared pointer is the same one, because the store keeps the object it was given.
  EXPECT_EQ(store().getReadEnv(bookPath(), false), pos);
  // All six bookmark keys are written.
  EXPECT_EQ(readJson(localFile("_readenv.json")).size(), 6u);

  ReadBehaveManager::destory();
  auto back = store().getReadEnv(bookPath(), false);
  ASSERT_TRUE(back);
  // After a reload the object is new, but its offset and percent come from the file.
  EXPECT_EQ(back->offset(), 120);
  EXPECT_EQ(back->percent(), 42.5f);
  store().deleteReadEnv(bookPath(), false);
  EXPECT_FALSE(store().getReadEnv(bookPath(), false));
  EXPECT_FALSE(fs::exists(localFile("_readenv.json")));
}

TEST_F(ReadingRecords, ABookOfAnyLegalNameKeepsItsRecords) {
  // Each "长" is three bytes in UTF-8, so 78 of them plus ".txt" make 238 bytes.
  const auto named = [](int characters, const std::string& end) {
    std::string name;
    for (int i = 0; i < characters; ++i) name += "长";
    return name + end;
  };
  struct Row {
    std::string recordName;
    size_t whole;  // how many of its three files keep the whole name (the others are shortened)
  };
  // The suffixes add 11 ("_title.json"), 10 ("_mark.json") and 13 ("_readenv.json") bytes against
  // a 255-byte file-name limit. For 80 characters, 244 + 13 = 257 is too long, while 244 + 11 =
  // 255 fits, hence two whole names.
  const std::vector<Row> rows = {
      {named(78, ".txt"), 3},    // 238 bytes
      {named(79, "a.txt"), 3},   // 242: "_readenv.json" makes 255
      {named(80, ".txt"), 2},    // 244: the bookmarks' and contents' files keep the whole name
      {named(83, ".txt"), 0},    // 253
      {named(82, "短.txt"), 0},  // 253, the same first 246 bytes
      {named(83, "ab.txt"), 0},  // 255
      {"sub/" + named(83, ".txt"), 0},
  };
  const std::string folder = ToolUtility::libraryDirectory() + "/ReadCore/";
  std::set<std::string> files;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.recordName.size());
    const std::string path = home().string() + "/Documents/" + row.recordName;
    auto title = std::make_shared<JWBookTitle>();
    title->setName(row.recordName);
    store().saveBookTitleFilePathIsOnline({title}, path, false);
    store().saveBookMark(mark(row.recordName, 3), path, false);
    store().saveReadEnv(mark(row.recordName, 7), path, false);
    size_t whole = 0;
    for (const char* suffix : {"_title.json", "_mark.json", "_readenv.json"}) {
      const std::string file = ReadBehaveManager::recordFileName(row.recordName, suffix);
      // Only the last path part is held to 255 bytes.
      EXPECT_LE(fs::path(file).filename().string().size(), 255u);
      EXPECT_TRUE(fs::exists(folder + file)) << file;
      // Counts the files whose name is the record name plus its suffix, unchanged.
      whole += file == row.recordName + suffix;
      files.insert(file);
    }
    EXPECT_EQ(whole, row.whole);
  }
  // Every row gets three distinct files, even the two 253-byte names that share their first 246
  // bytes.
  EXPECT_EQ(files.size(), 3 * rows.size()) << "two books met in a file";
  // After a reload, every row's title, mark and position must come back from its own file, found
  // by the same names.
  ReadBehaveManager::destory();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.recordName.size());
    const std::string path = home().string() + "/Documents/" + row.recordName;
    const auto titles = store().getTitleArray(path, false);
    ASSERT_TRUE(titles && titles->size() == 1u);
    EXPECT_EQ((*titles)[0]->name(), row.recordName);
    const auto marks = store().getMarkArray(path, false);
    ASSERT_TRUE(marks && marks->size() == 1u);
    EXPECT_EQ((*marks)[0]->name(), row.recordName);
    const auto place = store().getReadEnv(path, false);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name(), row.recordName);
    EXPECT_EQ(place->percent(), 7.0f);
  }
}

TEST_F(ReadingRecords, UnreadableFilesAreSetAsideNotOverwritten) {
  base::createDirectories(ToolUtility::libraryDirectory() + "/ReadCore");
  // This bookmark file is cut off in the middle of an object.
  base::writeFile(localFile("_mark.json"), "[{\"name\": \"a\"");
  expectErrorLog("set aside");
  store().saveBookMark(mark("b", 1), bookPath(), false);
  // The new save starts a fresh file holding only the new mark, instead of appending to the broken
  // one.
  EXPECT_EQ(readJson(localFile("_mark.json")).size(), 1u);
  bool keptAside = false;
  // The broken text must survive in a file whose name starts with "novel.txt_mark.json.broken".
  for (const auto& e : fs::directory_iterator(ToolUtility::libraryDirectory() + "/ReadCore"))
    if (e.path().filename().string().rfind("novel.txt_mark.json.broken", 0) == 0)
      keptAside = *base::readFile(e.path()) == "[{\"name\": \"a\"";
  EXPECT_TRUE(keptAside);

  base::writeFile(localFile("_readenv.json"), "not json");
  expectErrorLog("set aside");
  // No position rather than the book's start: the reader then falls back to the library's percent.
  EXPECT_FALSE(store().getReadEnv(bookPath(), false));
  // Reading the broken position file also moves it off its name.
  EXPECT_FALSE(fs::exists(localFile("_readenv.json")));
}

TEST_F(ReadingRecords, WorkerAndMainThreadsShareTheStore) {
  std::atomic<bool> stop{false};
  // Until it is told to stop, the worker saves a one-entry contents list for the same book and
  // reads it back.
  std::thread worker([&] {
    int n = 0;
    while (!stop) {
      auto t = std::make_shared<JWBookTitle>();
      t->setName("c" + std::to_string(n++));
      store().saveBookTitleFilePathIsOnline({t}, bookPath(), false);
      store().getTitleArray(bookPath(), false);
    }
  });
  // Meanwhile this thread adds 60 marks, at 0 to 59 percent, each followed by a range query.
  for (int i = 0; i < 60; ++i) {
    store().saveBookMark(mark("m", static_cast<float>(i % 100)), bookPath(), false);
    store().existMarkOfFile(bookPath(), 0, 50, nullptr, false);
  }
  stop = true;
  worker.join();
  // None of the 60 marks is lost, in memory or on disk. Each contents save replaces the whole
  // list, so one entry is left.
  EXPECT_EQ(store().getMarkArray(bookPath(), false)->size(), 60u);
  EXPECT_EQ(readJson(localFile("_mark.json")).size(), 60u);
  EXPECT_EQ(store().getTitleArray(bookPath(), false)->size(), 1u);
}

}  // namespace
