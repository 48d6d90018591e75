/*
 * Tests the store of YS chapter texts and chapter lists, kept by book number under the data
 * folder. Each text is a file named by its chapter number inside the book's folder, and the
 * highest stored number is held in memory and in a currentMaxChapterSort file. Chapter lists are
 * kept as one JSON file per book, and numbers at or below zero are refused with a logged error,
 * leaving no file. Adding a YS book detail makes an online book whose folder is removed when the
 * book is deleted.
 */
#include <filesystem>

#include "src/ReadCore/Library/LibraryTestSupport.h"
#include "OnlineSources/Records/YSBookChapterDetail.h"
#include "OnlineSources/Records/YSBookChapterList.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/Records/YSBookText.h"
#include "base/Hash.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class YSChapterStore : public LibraryTest {
 protected:
  // A chapter text whose name is built from its number, so a read back can be checked by name.
  static std::shared_ptr<YSBookText> text(int64_t sort, const std::string& body) {
    auto t = std::make_shared<YSBookText>();
    t->setChapterName("第" + std::to_string(sort) + "章");
    t->setBookText(body);
    t->setSort(sort);
    return t;
  }
  // Asks whether the text of a chapter number is on disk; only the detail's sort is set. The first
  // test shows that this question creates the book's folder.
  static bool stored(int64_t sort, int64_t nid) {
    YSBookChapterDetail c;
    c.setSort(sort);
    return lib().isChapterTextExistWithNid(&c, nid);
  }
  static std::string folder(int64_t nid) { return support() + "/YSOnlineReadData/" + std::to_string(nid); }
  // Every file and folder under the data folder's YS folder.
  static std::vector<std::string> ysTree() {
    // Paths relative to the YS folder, sorted so a comparison does not depend on directory order.
    // A missing folder gives an empty list, which the refusal tests use to show that nothing was
    // made.
    std::vector<std::string> out;
    const fs::path root = support() + "/YSOnlineReadData";
    if (!base::isDirectory(root.string())) return out;
    for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // nid is a json value, so tests can pass a number that does not fit a signed 64-bit integer.
  static std::shared_ptr<YSBookDetail> ysDetail(json nid) {
    return JWBaseDataObject::withDictionary<YSBookDetail>(json{{"nid", nid},
                                                               {"gid", 301},
                                                               {"novelName", "雾港来信"},
                                                               {"imgUrl", "http://wugang.example.com/cover/7001.jpg"},
                                                               {"attribute", "全本"},
                                                               {"chapterCount", 3},
                                                               {"lastChapterPage", 1}});
  }
};

TEST_F(YSChapterStore, TextsAreStoredUnderTheirNumberAndRaiseTheHighestStoredNumber) {
  EXPECT_FALSE(stored(3, 7001));
  EXPECT_TRUE(base::isDirectory(folder(7001)));  // asking made the folder
  // With nothing stored, the highest number reads as 1.
  EXPECT_EQ(lib().getCurrentMaxChapterSortWithNid(7001), 1);

  // Storing chapter 3 writes the file "3" and raises the highest number from 1 to 3.
  lib().saveOnlineBookTextWithNid(text(3, "<p>三</p>"), 7001);
  EXPECT_TRUE(base::fileExists(folder(7001) + "/3"));
  EXPECT_TRUE(stored(3, 7001));
  EXPECT_FALSE(stored(4, 7001));
  EXPECT_FALSE(stored(3, 7002));  // another book
  auto back = lib().getOnlineBookTextInSort(3, 7001);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bookText(), "<p>三</p>");
  EXPECT_EQ(back->chapterName(), "第3章");
  EXPECT_EQ(lib().getOnlineBookTextInSort(4, 7001), nullptr);
  EXPECT_EQ(lib().getCurrentMaxChapterSortWithNid(7001), 3);

  lib().saveOnlineBookTextWithNid(text(2, "二"), 7001);  // lower: the highest stays
  // A null text is ignored.
  lib().saveOnlineBookTextWithNid(nullptr, 7001);
  EXPECT_EQ(lib().getCurrentMaxChapterSortWithNid(7001), 3);
  restart();
  EXPECT_EQ(lib().getCurrentMaxChapterSortWithNid(7001), 3);  // from the file
  // After the restart the value is read from this file, a JSON object whose one key is
  // currentMaxSort.
  EXPECT_EQ(readJsonFile(folder(7001) + "/currentMaxChapterSort"), (json{{"currentMaxSort", 3}}));
  EXPECT_TRUE(stored(2, 7001));
}

TEST_F(YSChapterStore, ATextFileThatDoesNotParseCountsAsMissing) {
  ASSERT_TRUE(base::createDirectories(folder(7001)));
  // A cut-off JSON text: the file exists but does not parse.
  ASSERT_TRUE(base::writeFile(folder(7001) + "/5", "{\"content\": \"半"));
  expectErrorLog("counts as missing");
  EXPECT_FALSE(stored(5, 7001));  // so a reader fetches it again
  expectErrorLog("counts as missing");
  EXPECT_EQ(lib().getOnlineBookTextInSort(5, 7001), nullptr);
}

TEST_F(YSChapterStore, ChapterListsAreStoredByNumberBesideTheOtherLists) {
  // Without a stored file the list comes back empty rather than null.
  EXPECT_TRUE(lib().getOnlineBookChapterListWithNid(7001)->chapterList().empty());  // none stored

  YSBookChapterList list;
  list.setCurrentPage(2);
  list.setEsid("e1");
  // Sorts 1, 2 and 5 with URLs that carry a query and non-ASCII text, so the round trip through
  // the file is checked exactly.
  for (int64_t sort : {1, 2, 5}) {
    auto c = std::make_shared<YSBookChapterDetail>();
    c->setSort(sort);
    c->setChapterName("章" + std::to_string(sort));
    c->setChapterUrl("http://a.example.com/" + std::to_string(sort) + "?x=1&y=二");
    list.chapterList().push_back(c);
  }
  lib().saveOnlineBookChapterListWithNid(list, 7001);
  // Lists live in chapterListDirectory as <nid>_title.json, and the file holds the list's JSON
  // form unchanged.
  const std::string file = JWBookManager::chapterListDirectory() + "/7001_title.json";
  EXPECT_EQ(readJsonFile(file), *list.proxyForJson());

  restart();
  auto back = lib().getOnlineBookChapterListWithNid(7001);
  EXPECT_EQ(back->currentPage(), 2);
  ASSERT_EQ(back->chapterList().size(), 3u);
  EXPECT_EQ(back->chapterList()[2]->sort(), 5);
  EXPECT_EQ(back->chapterList()[2]->chapterUrl(), "http://a.example.com/5?x=1&y=二");

  // A second page replaces the stored list.
  YSBookChapterList page;
  page.setCurrentPage(3);
  // A save replaces the whole file, so the empty page 3 drops the three chapters stored with page
  // 2.
  lib().saveOnlineBookChapterListWithNid(page, 7001);
  EXPECT_EQ(lib().getOnlineBookChapterListWithNid(7001)->currentPage(), 3);
  EXPECT_TRUE(lib().getOnlineBookChapterListWithNid(7001)->chapterList().empty());

  // A truncated list file reads as an empty list after a logged error.
  ASSERT_TRUE(base::writeFile(file, "{\"chapters\": ["));
  expectErrorLog("counts as missing");
  EXPECT_TRUE(lib().getOnlineBookChapterListWithNid(7001)->chapterList().empty());
}

TEST_F(YSChapterStore, NumbersThatAreNotPositiveNameNoFileAndAreRefused) {
  struct Row {
    const char* what;
    int64_t nid;
    int64_t sort;
  };
  // Each row has one number at or below zero; the save, the read and the existence check must all
  // refuse it.
  std::vector<Row> rows = {
      {"book 0", 0, 1}, {"negative book", -7001, 1}, {"chapter 0", 7001, 0}, {"negative chapter", 7001, -2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    expectErrorLog("refused");
    lib().saveOnlineBookTextWithNid(text(row.sort, "x"), row.nid);
    expectErrorLog("refused");
    EXPECT_EQ(lib().getOnlineBookTextInSort(row.sort, row.nid), nullptr);
    expectErrorLog("refused");
    EXPECT_FALSE(stored(row.sort, row.nid));
  }
  expectErrorLog("refused");
  // List saves and the highest-number save refuse book numbers 0 and -3 too. Afterwards neither a
  // list file nor anything under the YS folder exists.
  lib().saveOnlineBookChapterListWithNid(YSBookChapterList(), 0);
  expectErrorLog("refused");
  lib().saveCurrentMaxChapterSort(9, -3);
  EXPECT_FALSE(base::fileExists(JWBookManager::chapterListDirectory() + "/0_title.json"));
  EXPECT_EQ(ysTree(), std::vector<std::string>{});
}

TEST_F(YSChapterStore, AYSBookBecomesAnOnlineBookInItsOwnFolderAndLeavesWithIt) {
  lib().addBook(ysDetail(7001));
  ASSERT_EQ(lib().bookCount(), 1);
  auto book = lib().bookAtIndex(0);
  EXPECT_EQ(book->bookName(), "雾港来信");
  // The thumb is the hash of the cover URL.
  EXPECT_EQ(book->bookThumb(), base::hashString("http://wugang.example.com/cover/7001.jpg"));
  EXPECT_TRUE(book->isOnlineBook());
  EXPECT_FALSE(book->isVQOnlineBook());
  // A YS book has no book id; it carries its numbers in nid and gid instead.
  EXPECT_EQ(book->bookId(), "");
  EXPECT_EQ(book->nid(), 7001u);
  EXPECT_EQ(book->gid(), 301u);
  EXPECT_EQ(book->chapterCount(), 3);
  EXPECT_EQ(book->lastChapterPage(), 1);
  EXPECT_TRUE(book->bFull());
  EXPECT_EQ(book->progress(), 0);
  // Its full path is the number's folder, made when the book is added.
  EXPECT_EQ(book->bookFullPath(), folder(7001));
  EXPECT_TRUE(base::isDirectory(folder(7001)));

  lib().saveOnlineBookTextWithNid(text(1, "一"), 7001);
  // Deleting the book removes its folder along with the stored text inside it.
  lib().deleteBookByBook(*book);
  EXPECT_EQ(lib().bookCount(), 0);
  EXPECT_FALSE(base::fileExists(folder(7001)));
}

TEST_F(YSChapterStore, AYSBookWhoseNumberIsNotPositiveIsNotAdded) {
  // 0, and 2^63, one past the largest signed 64-bit value, are both refused.
  for (const json& nid : {json(0), json(9223372036854775808ull)}) {
    SCOPED_TRACE(nid.dump());
    expectErrorLog("refused");
    lib().addBook(ysDetail(nid));
    EXPECT_EQ(lib().bookCount(), 0);
  }
  EXPECT_EQ(ysTree(), std::vector<std::string>{});
}

}  // namespace
