/*
 * Tests how the library stores downloaded chapter texts and chapter lists of online books. Each
 * text is kept in a per-book folder under a file named by the hash of its chapter address, and
 * each VQ list in a per-book JSON file in the chapter-list directory. The ChapterStore fixture
 * builds VQ texts, chapters and numbered chapter addresses, and every test drives the shared
 * library returned by lib(). Where a value must come back from disk, the test calls restart()
 * first. The tests cover these rules: an unparseable stored file counts as missing, a list is
 * parsed once until its file changes, clearing keeps chapters near the reading position, and a
 * concurrent reader never gets a partly written text.
 */
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>

#include "src/ReadCore/Library/LibraryTestSupport.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookText.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "base/Hash.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fixed ZS book id shared by the tests; its texts go to support()/ZSOnlineReadData/<id>.
const std::string kZSId = "0123456789abcdef01234567";

class ChapterStore : public LibraryTest {
 protected:
  // Builds a VQ text whose source URL is the address it is stored under; the body is what the
  // tests compare on read.
  static std::shared_ptr<VQOLBookText> vqText(const std::string& url, const std::string& body) {
    auto t = std::make_shared<VQOLBookText>();
    t->setTitle("章");
    t->setBody(body);
    t->setSourceURL(url);
    return t;
  }
  // A chapter carrying only its address, which is all the lookups use.
  static VQOLBookChapter vqChapter(const std::string& url) {
    VQOLBookChapter c;
    c.setChapterURL(url);
    return c;
  }
  static std::string link(int i) { return "http://site/book/" + std::to_string(i) + ".html"; }
};

// Texts are found by the hash of the exact chapter address, so an address one digit apart misses.
// A null chapter or an empty book id gives null, and a null text handed to the save is tolerated.
TEST_F(ChapterStore, ATextIsFoundByItsChapterAddressAndNotByOneOneCharacterApart) {
  const std::string folder = support() + "/ZSOnlineReadData/" + kZSId;
  ZSBookChapter chapter;
  chapter.setLink("http://site/1.html");
  EXPECT_FALSE(lib().isChapterTextExistWithBookId(&chapter, kZSId));
  EXPECT_TRUE(base::isDirectory(folder));  // asking made the folder

  auto text = std::make_shared<ZSBookText>();
  text->setBody("正文");
  text->setSourceURL("http://site/1.html");
  lib().saveOnlineBookTextWithbookId(text, kZSId);
  // The file name is hashString of the source URL, the same key the lookup derives from the
  // chapter's link.
  EXPECT_TRUE(base::fileExists(folder + "/" + base::hashString("http://site/1.html")));
  EXPECT_TRUE(lib().isChapterTextExistWithBookId(&chapter, kZSId));
  EXPECT_EQ(lib().getOnlineBookTextWithChapter(&chapter, kZSId)->body(), "正文");

  ZSBookChapter other;
  other.setLink("http://site/2.html");
  EXPECT_FALSE(lib().isChapterTextExistWithBookId(&other, kZSId));
  EXPECT_EQ(lib().getOnlineBookTextWithChapter(&other, kZSId), nullptr);
  EXPECT_EQ(lib().getOnlineBookTextWithChapter(nullptr, kZSId), nullptr);
  EXPECT_EQ(lib().getOnlineBookTextWithChapter(&chapter, ""), nullptr);

  // The null text is saved first, before the real save, to show the call tolerates it.
  lib().saveVQOnlineBookText(nullptr, "vq_1");
  auto c = vqChapter("http://a/1");
  lib().saveVQOnlineBookText(vqText("http://a/1", "x"), "vq_1");
  EXPECT_TRUE(lib().isVQChapterTextExist(&c, "vq_1"));
  // The same chapter object with a changed URL misses, so the check follows the URL and not the
  // object.
  c.setChapterURL("http://a/2");
  EXPECT_FALSE(lib().isVQChapterTextExist(&c, "vq_1"));
}

// A stored file holding only "{" is logged and treated as absent by both readers and by the
// existence check, and the next save writes over it.
TEST_F(ChapterStore, AStoredTextThatDoesNotParseCountsAsMissing) {
  auto zsChapter = ZSBookChapter();
  zsChapter.setLink("http://site/1.html");
  auto vq = vqChapter("http://site/1.html");
  const std::string name = base::hashString("http://site/1.html");
  // Written directly, bypassing the library, at exactly the paths the library would use for this
  // chapter.
  ASSERT_TRUE(base::writeFile(support() + "/ZSOnlineReadData/" + kZSId + "/" + name, "{"));
  ASSERT_TRUE(base::writeFile(support() + "/VQOnlineReadData/vq_1/" + name, "{"));

  // Each read of a broken file is expected to log once, so an expectation is set before every
  // call.
  expectErrorLog("counts as missing");
  EXPECT_EQ(lib().getOnlineBookTextWithChapter(&zsChapter, kZSId), nullptr);
  expectErrorLog("counts as missing");
  EXPECT_EQ(lib().getVQOnlineBookTextWithChapter(&vq, "vq_1"), nullptr);
  expectErrorLog("counts as missing");
  EXPECT_FALSE(lib().isVQChapterTextExist(&vq, "vq_1"));

  // Fetched again, it is stored over the broken file.
  lib().saveVQOnlineBookText(vqText("http://site/1.html", "好"), "vq_1");
  EXPECT_EQ(lib().getVQOnlineBookTextWithChapter(&vq, "vq_1")->body(), "好");
}

// Saving a VQ list writes <id>_toc.json and drops the book's stored title array in
// ReadBehaveManager; a title array is saved first so its removal can be seen.
TEST_F(ChapterStore, ChapterListsAreStoredPerBookAndASaveDropsTheStoredContents) {
  lib().addBook(vqBook(1, "在线"));
  auto book = lib().bookAtIndex(0);
  ReadBehaveManager::shareManager().saveBookTitleFilePathIsOnline({std::make_shared<JWBookTitle>()}, book->bookPath(),
                                                                  true);
  ASSERT_TRUE(ReadBehaveManager::shareManager().getTitleArray(book->bookPath(), true));

  VQOLBookToc toc;
  toc.setBookSiteId("4");
  toc.chapters().push_back(std::make_shared<VQOLBookChapter>(vqChapter(link(0))));
  lib().saveVQOnlineBookChapterList(toc, "vq_1");
  EXPECT_FALSE(ReadBehaveManager::shareManager().getTitleArray(book->bookPath(), true));
  EXPECT_TRUE(base::fileExists(JWBookManager::chapterListDirectory() + "/vq_1_toc.json"));

  // After restart() nothing is held in memory, so the list and its site id come back from the
  // file.
  restart();
  auto back = lib().getVQOnlineBookChapterListWithBookId("vq_1");
  ASSERT_EQ(back->chapters().size(), 1u);
  EXPECT_EQ(back->chapters()[0]->chapterURL(), link(0));
  EXPECT_EQ(back->bookSiteId(), "4");

  // Missing lists and unknown sources give lists without chapters.
  EXPECT_TRUE(lib().getOnlineBookChapterListWithBookId(kZSId)->chapters().empty());
  EXPECT_TRUE(lib().getVQOnlineBookChapterListWithBookSourceId("nobody")->chapters().empty());
  // Once the list file is deleted, the read returns a list without chapters rather than null.
  lib().deleteOllineBookChapterFileWithBookId("vq_1");
  EXPECT_TRUE(lib().getVQOnlineBookChapterListWithBookId("vq_1")->chapters().empty());
}

// The second read reuses the parsed chapters but hands each caller its own container. A change to
// the file, made through the library or written by hand, is picked up on the next read.
TEST_F(ChapterStore, AChapterListIsParsedOnceUntilItsFileChanges) {
  VQOLBookToc toc;
  toc.setBookSiteId("4");
  for (int i = 0; i < 3; ++i) toc.chapters().push_back(std::make_shared<VQOLBookChapter>(vqChapter(link(i))));
  lib().saveVQOnlineBookChapterList(toc, "vq_1");
  auto first = lib().getVQOnlineBookChapterListWithBookId("vq_1");
  auto again = lib().getVQOnlineBookChapterListWithBookId("vq_1");
  ASSERT_EQ(again->chapters().size(), 3u);
  // The same chapter pointer in both results shows the second call did not parse again.
  EXPECT_EQ(first->chapters()[0].get(), again->chapters()[0].get()) << "the second read comes from memory";
  again->chapters().clear();
  EXPECT_EQ(lib().getVQOnlineBookChapterListWithBookId("vq_1")->chapters().size(), 3u) << "each caller has its list";

  // Rewritten through the library, and by someone else: the next read sees the new list.
  toc.chapters().pop_back();
  lib().saveVQOnlineBookChapterList(toc, "vq_1");
  EXPECT_EQ(lib().getVQOnlineBookChapterListWithBookId("vq_1")->chapters().size(), 2u);
  toc.chapters().pop_back();
  // Written outside the library, so only a change noticed on the file itself can make the next
  // read return one chapter.
  base::writeFileAtomically(JWBookManager::chapterListDirectory() + "/vq_1_toc.json", toc.proxyForJson()->dump());
  EXPECT_EQ(lib().getVQOnlineBookChapterListWithBookId("vq_1")->chapters().size(), 1u);
  lib().deleteOllineBookChapterFileWithBookId("vq_1");
  EXPECT_TRUE(lib().getVQOnlineBookChapterListWithBookId("vq_1")->chapters().empty());
}

// Each row stores some of five chapters, saves a reading position and clears. Position 0 keeps 0
// and 1, position 4 keeps 3 and 4, and position 2 keeps 1, 2 and 3. With chapter 2 itself not
// stored and 1, 3 and 4 present, only 1 is left.
TEST_F(ChapterStore, ClearingKeepsTheChaptersAroundTheReadingPosition) {
  struct Row {
    std::string what;
    int64_t pos;
    std::set<int> stored, kept;
  };
  const std::vector<Row> rows = {
      {"first chapter", 0, {0, 1, 2, 3, 4}, {0, 1}},
      {"last chapter", 4, {0, 1, 2, 3, 4}, {3, 4}},
      {"middle", 2, {0, 1, 2, 3, 4}, {1, 2, 3}},
      {"current not stored", 2, {1, 3, 4}, {1}},
  };
  lib().addBook(vqBook(5, "在线"));
  auto book = lib().bookAtIndex(0);
  VQOLBookToc toc;
  for (int i = 0; i < 5; ++i) toc.chapters().push_back(std::make_shared<VQOLBookChapter>(vqChapter(link(i))));
  lib().saveVQOnlineBookChapterList(toc, "vq_5");

  auto storedNow = [&] {
    std::set<int> out;
    for (int i = 0; i < 5; ++i) {
      auto c = vqChapter(link(i));
      if (lib().isVQChapterTextExist(&c, "vq_5")) out.insert(i);
    }
    return out;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row starts from an empty store so that one row leaves nothing for the next.
    lib().clearVQChaptersWithBookId("vq_5");
    for (int i : row.stored) lib().saveVQOnlineBookText(vqText(link(i), "t"), "vq_5");
    // Without a saved position the first clear has nothing to keep around, which the check two
    // lines on relies on.
    ReadBehaveManager::shareManager().deleteReadEnv(book->bookPath(), true);
    lib().clearSwapChapterOfBook(*book);
    EXPECT_EQ(storedNow(), row.stored);  // no saved position: everything stays

    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(static_cast<uint64_t>(row.pos));
    ReadBehaveManager::shareManager().saveReadEnv(mark, book->bookFullPath(), true);
    // Clears by shelf indices; index 7 lies beyond the single book, and index 0 is still cleared.
    lib().clearSwapChapterOfBooks({0, 7});
    EXPECT_EQ(storedNow(), row.kept);
  }
}

// The YS highest sort reads 1 when nothing is stored. Saving 1 writes no file, and saving 1 after
// 2 does not lower it, so the value read after a restart is still 2.
TEST_F(ChapterStore, HighestYSSortStartsAtOneAndOnlyRises) {
  const std::string file = support() + "/YSOnlineReadData/42/currentMaxChapterSort";
  EXPECT_EQ(lib().getCurrentMaxChapterSortWithNid(42), 1);
  lib().saveCurrentMaxChapterSort(1, 42);
  EXPECT_FALSE(base::fileExists(file));
  lib().saveCurrentMaxChapterSort(2, 42);
  EXPECT_EQ(readJsonFile(file), (json{{"currentMaxSort", 2}}));
  lib().saveCurrentMaxChapterSort(1, 42);
  restart();
  EXPECT_EQ(lib().getCurrentMaxChapterSortWithNid(42), 2);
}

// A worker rereads one 100000-character chapter while the main thread rewrites it 40 times,
// alternating between all-'a' and all-'b' bodies. Any null or mixed body read counts as bad.
TEST_F(ChapterStore, TheReadersWorkerNeverSeesAChapterHalfWritten) {
  const std::string a(100000, 'a'), b(100000, 'b');
  lib().saveVQOnlineBookText(vqText(link(0), a), "vq_9");
  std::atomic<bool> done{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread worker([&] {
    auto c = vqChapter(link(0));
    while (!done) {
      auto t = lib().getVQOnlineBookTextWithChapter(&c, "vq_9");
      if (!t || (t->body() != a && t->body() != b)) ++bad;
      ++reads;
    }
  });
  for (int i = 0; i < 40; ++i) lib().saveVQOnlineBookText(vqText(link(0), i % 2 ? a : b), "vq_9");
  while (reads < 20) std::this_thread::yield();
  done = true;
  worker.join();
  EXPECT_EQ(bad, 0);
}

}  // namespace
