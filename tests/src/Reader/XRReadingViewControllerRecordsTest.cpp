// The reading screen over damaged per-book files of an online book: a chapter list that is torn,
// empty or of another shape is set aside and fetched again; a list that cannot be had saves no
// position; unreadable contents are rebuilt and an unreadable position falls back to the
// library's percent. None of them may overwrite where the reader was.
#include <algorithm>
#include <functional>

#include <base/Files.h>
#include <base/Json.h>
#include <base/Notifications.h>
#include <base/TextCodec.h>
#include <gtest/gtest.h>

#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;
namespace fs = std::filesystem;

// Fixture for per-book files that are damaged on disk before the reader opens them. Every case
// starts from one known place, chapter 3, so each test can check that the damage never moves or
// overwrites it.
class DamagedRecords : public ReaderTest {
 protected:
  // The book at chapter 3 (offset 10, 55 %), in its position record and in the library.
  std::shared_ptr<XRBook> bookReadToChapter3(const OnlineKind& kind) {
    // The place is written in two spots: the position record through ReadBehaveManager and the
    // library entry's progress. The in-memory book is given the same 55 as well, so all three
    // agree before any file is damaged.
    auto book = addOnlineBook(kind);
    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(3);
    mark->setOffset(10);
    mark->setPercent(55);
    mark->setName(chapterTitle(3));
    ReadBehaveManager::shareManager().saveReadEnv(mark, book->bookPath(), true);
    auto& library = JWBookManager::manager();
    auto record = library.getBookFromBookId(kind.bookId);
    record->setProgress(55);
    library.updateBookInfoAtIndex(*record, library.indexOfBook(*record));
    book->setProgress(55);
    return book;
  }
  // The chapter list sits in the library's chapter-list folder, named by the book id with a
  // "_toc.json" suffix.
  static fs::path tocFile(const OnlineKind& kind) {
    return JWBookManager::chapterListDirectory() + "/" + kind.bookId + "_toc.json";
  }
  // The suffix picks which record is meant: "_title.json" holds the contents and "_readenv.json"
  // holds the position.
  static fs::path recordFile(const OnlineKind& kind, const char* suffix) {
    return ReadBehaveManager::recordDirectory(true) + "/" + kind.bookId + suffix;
  }
  // True when a file in the same folder has a name that starts with this file's name followed by
  // ".broken-". rfind(..., 0) == 0 is a prefix test, so "x_toc.json.broken-1" matches and
  // "y_x_toc.json.broken-1" does not.
  static bool hasSetAside(const fs::path& file) {
    for (const auto& e : fs::directory_iterator(file.parent_path()))
      if (e.path().filename().string().rfind(file.filename().string() + ".broken-", 0) == 0) return true;
    return false;
  }
  // Reloads the library before reading, so the value is the one stored when the reader closed and
  // not one held in memory.
  static double libraryProgress(const OnlineKind& kind) {
    auto& library = JWBookManager::manager();
    library.reLoad();
    return library.getBookFromBookId(kind.bookId)->progress();
  }
  int64_t section() const { return reader->textReader()->getVisiableSection(); }
  // The run loop is given time after doBack so closing can store the position. Only then are the
  // reader and navigation dropped, so storedPosition reads what closing wrote.
  void closeReader() {
    reader->doBack();
    runFor(0.2);
    reader.reset();
    nav.reset();
    runFor(0.1);
  }
};

// One way of damaging a file: a label used in the trace and a function that damages the file at
// the given path.
struct Damage {
  const char* name;
  std::function<void(const fs::path&)> apply;
};

// Keeps the first size bytes. A missing file is treated as empty, and a file shorter than size is
// written back unchanged.
void cut(const fs::path& file, size_t size) {
  auto text = base::readFile(file).value_or("");
  base::writeFile(file, text.substr(0, size));
}

TEST_F(DamagedRecords, UnusableChapterListIsSetAsideAndFetchedAgainAtTheSavedPosition) {
  // Each damage breaks the list in a different way: torn text, no text, a top-level array, nesting
  // 5000 deep, a folder in the file's place, "chapters" as an object, and entries that are not
  // chapter objects.
  const Damage damages[] = {
      {"torn", [](const fs::path& f) { cut(f, 300); }},
      {"empty", [](const fs::path& f) { base::writeFile(f, ""); }},
      {"an array", [](const fs::path& f) { base::writeFile(f, "[]"); }},
      {"too deep",
       [](const fs::path& f) {
         // Nests 5000 arrays inside "chapters", so the text is valid JSON but deeper than a parser
         // may be willing to follow.
         base::writeFile(f, "{\"chapters\":" + std::string(5000, '[') + std::string(5000, ']') + "}");
       }},
      {"a folder",
       [](const fs::path& f) {
         // The file is removed first, because create_directories cannot make a folder where a file
         // already stands.
         fs::remove(f);
         fs::create_directories(f / "inside");
       }},
      {"chapters of the wrong type", [](const fs::path& f) { base::writeFile(f, R"({"chapters":{"0":1}})"); }},
      {"entries of the wrong type", [](const fs::path& f) { base::writeFile(f, R"({"chapters":[1,"two",null]})"); }},
  };
  for (const auto& kind : kOnlineKinds) {
    for (const auto& damage : damages) {
      SCOPED_TRACE(std::string(kind.name) + ": " + damage.name);
      auto book = bookReadToChapter3(kind);
      damage.apply(tocFile(kind));
      // Each damage is expected to log "set aside". Every one except the wrong-typed entries is
      // also expected to log "is unusable".
      if (std::string(damage.name) != "entries of the wrong type") expectErrorLog("is unusable");
      expectErrorLog("set aside");
      ASSERT_TRUE(open(*book));
      EXPECT_EQ(section(), 3);
      // The reader must have found a place in the list fetched again, not given up on placing the
      // book.
      EXPECT_FALSE(reader->bookUnplaced());
      EXPECT_EQ(reader->titleArray().size(), static_cast<size_t>(kChapters));
      EXPECT_TRUE(hasSetAside(tocFile(kind)));
      const size_t stored =
          kind.vq ? JWBookManager::manager().getVQOnlineBookChapterListWithBookId(kind.bookId)->chapters().size()
                  : JWBookManager::manager().getOnlineBookChapterListWithBookId(kind.bookId)->chapters().size();
      EXPECT_EQ(stored, static_cast<size_t>(kChapters)) << "the list fetched again is stored";
      // One page forward and then close. The saved place must still be chapter 3 with chapter 3's
      // title, which shows the damaged list did not reset it.
      tapNext();
      closeReader();
      auto saved = storedPosition(*book);
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->pos(), 3u);
      EXPECT_EQ(saved->section(), chapterTitle(3));
      EXPECT_GT(libraryProgress(kind), 50);
      JWBookManager::manager().deleteBookByBook(*book);
      // Clears the set-aside copies so the next case's hasSetAside check cannot be satisfied by a
      // copy left from an earlier case.
      fs::remove_all(JWBookManager::chapterListDirectory());
      fs::create_directories(JWBookManager::chapterListDirectory());
    }
  }
}

// The list is unusable and the server is down, so no list can be had. The errors expected are the
// two about the list and one each for sections 3 and 0.
TEST_F(DamagedRecords, BookWhoseListCannotBeFetchedSavesNoPosition) {
  auto book = bookReadToChapter3(kMakerBook);
  base::writeFile(tocFile(kMakerBook), "[]");
  server->stop();
  for (const char* line : {"is unusable", "set aside", "no section 3", "no section 0"}) expectErrorLog(line);
  ASSERT_TRUE(open(*book));
  EXPECT_TRUE(reader->bookUnplaced());
  tapNext();
  // Going to the background and coming back is one more chance to save. After it and the page
  // turns, the record must still hold chapter 3, offset 10, and exactly 55 in the library.
  base::NotificationCenter::defaultCenter().post("gotoBackground");
  base::NotificationCenter::defaultCenter().post("gotoForgeround");
  tapNext();
  closeReader();
  auto saved = storedPosition(*book);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->pos(), 3u);
  EXPECT_EQ(saved->offset(), 10);
  EXPECT_DOUBLE_EQ(libraryProgress(kMakerBook), 55);
}

// The contents record exists only after one open and close. It is then torn to 100 bytes or filled
// with names and positions of the wrong types.
TEST_F(DamagedRecords, UnreadableContentsAreRebuiltAndPositionsKeepTheirChapterNames) {
  const Damage damages[] = {
      {"torn", [](const fs::path& f) { cut(f, 100); }},
      {"names and positions of the wrong type",
       [](const fs::path& f) {
         base::writeFile(f, R"([{"name":1,"pos":"0"},{"name":"x","pos":null},{"name":"y"},{"name":"z","pos":3}])");
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    auto book = bookReadToChapter3(kMakerBook);
    ASSERT_TRUE(open(*book));
    closeReader();
    ASSERT_TRUE(fs::exists(recordFile(kMakerBook, "_title.json")));
    damage.apply(recordFile(kMakerBook, "_title.json"));
    // Runs between damaging the file and reopening, so the reopen meets the damaged file.
    ReadBehaveManager::destory();
    expectErrorLog("set aside");
    ASSERT_TRUE(open(*book));
    ASSERT_EQ(reader->titleArray().size(), static_cast<size_t>(kChapters)) << "the contents are rebuilt at once";
    // Index 2 must carry chapter 2's own title. None of the damaged entries ("x", "y", "z" or a
    // number) may survive into the rebuilt contents.
    EXPECT_EQ(reader->titleArray()[2]->name(), chapterTitle(2));
    EXPECT_EQ(section(), 3);
    tapNext();
    closeReader();
    auto saved = storedPosition(*book);
    EXPECT_EQ(saved->pos(), 3u);
    EXPECT_EQ(saved->section(), chapterTitle(3)) << "not the book id nor another chapter's name";
    JWBookManager::manager().deleteBookByBook(*book);
  }
}

// The contents file is still valid JSON but out of step with the chapters. The saved name must
// come from the chapter the place lies in, not from whichever entry comes first.
TEST_F(DamagedRecords, ContentsOutOfOrderStillSaveTheChaptersOwnName) {
  const Damage damages[] = {
      {"entries reversed",
       [](const fs::path& f) {
         auto list = base::parseJsonStrict(*base::readFile(f)).value();
         std::reverse(list.begin(), list.end());
         base::writeFile(f, list.dump());
       }},
      {"percents reversed, entries in order",
       [](const fs::path& f) {
         auto list = base::parseJsonStrict(*base::readFile(f)).value();
         // Swaps percents from both ends toward the middle. With six entries it swaps pairs (0,5),
         // (1,4) and (2,3) and leaves the names in order.
         for (size_t i = 0, j = list.size() - 1; i < j; ++i, --j) std::swap(list[i]["percent"], list[j]["percent"]);
         base::writeFile(f, list.dump());
       }},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    auto book = bookReadToChapter3(kMakerBook);
    ASSERT_TRUE(open(*book));
    closeReader();
    damage.apply(recordFile(kMakerBook, "_title.json"));
    ReadBehaveManager::destory();
    ASSERT_TRUE(open(*book));
    EXPECT_EQ(section(), 3);
    tapNext();
    closeReader();
    auto saved = storedPosition(*book);
    EXPECT_EQ(saved->pos(), 3u);
    EXPECT_EQ(saved->section(), chapterTitle(3)) << "the name of the chapter the place lies in";
    JWBookManager::manager().deleteBookByBook(*book);
  }
}

TEST_F(DamagedRecords, UnreadablePositionFallsBackToTheLibraryPercent) {
  // Position records the reader cannot use: numbers as strings, all nulls, a value far outside any
  // chapter index, a negative position, and text cut off mid-key.
  const char* const records[] = {
      R"({"pos":"3","offset":"10","percent":"55"})",
      R"({"pos":null,"offset":null,"percent":null})",
      R"({"pos":3.5e300})",
      R"({"pos":-4,"percent":55})",
      "{\"pos\":3,\"off",
  };
  for (const char* text : records) {
    SCOPED_TRACE(text);
    auto book = bookReadToChapter3(kMakerBook);
    // Runs before the record is overwritten, so the reopen reads the text written below.
    ReadBehaveManager::destory();
    base::writeFile(recordFile(kMakerBook, "_readenv.json"), text);
    expectErrorLog("set aside");
    ASSERT_TRUE(open(*book));
    EXPECT_EQ(section(), 3) << "55 % of six chapters is chapter 3";
    EXPECT_TRUE(hasSetAside(recordFile(kMakerBook, "_readenv.json")));
    closeReader();
    auto saved = storedPosition(*book);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pos(), 3u);
    EXPECT_GE(libraryProgress(kMakerBook), 50) << "the start of chapter 3, not the book's";
    JWBookManager::manager().deleteBookByBook(*book);
    // Clears the set-aside copies so the next record's hasSetAside check sees only its own copy.
    for (const auto& e : fs::directory_iterator(ReadBehaveManager::recordDirectory(true)))
      if (e.path().filename().string().find(".broken-") != std::string::npos) fs::remove(e.path());
  }
}

}  // namespace
