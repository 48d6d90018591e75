/*
 * Tests JWBookManager, the library reached through lib(). It covers its JSON library file and
 * recent-reading file, rescans of Documents and Downloads that add book files, the conversion of
 * store and online records into shelf entries, deletion and the files it removes, and recovery
 * from damaged or unreadable library files. Tests call restart() between steps to check what the
 * next start reads back from disk and which repairs it makes. Background rescans are awaited with
 * runUntil, and their callbacks are checked to run on the main thread. Hostile ids, names and
 * paths are fed in to check that nothing outside a book's own folder is written or removed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "src/ReadCore/Library/LibraryTestSupport.h"
#include "OnlineSources/Records/VQOLBookSite.h"
#include "OnlineSources/Records/VQOLBookText.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookSource.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Parsers/JWEpubParser.h"
#include "Store/Records/VQBookDetail.h"
#include "base/Dispatch.h"
#include "base/Hash.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Library : public LibraryTest {};

// A first start writes "[]" and makes the online data folders. An added book is written with every
// key listed below, and both it and the recent list come back after a restart.
TEST_F(Library, FirstStartWritesAnEmptyLibraryAndBooksSurviveARestart) {
  lib();
  EXPECT_EQ(*base::readFile(JWBookManager::libraryFilePath()), "[]");
  EXPECT_TRUE(base::isDirectory(support() + "/YSOnlineReadData"));
  EXPECT_TRUE(base::isDirectory(support() + "/ReadCore/OnlineReadCore"));

  lib().addBook(vqBook(12, "在线"));
  // Index 0 is the VQ book just added; putting it in the recent list writes the file read at the
  // end.
  lib().addLatestReadBook(*lib().bookAtIndex(0));
  auto file = libraryFile();
  ASSERT_EQ(file.size(), 1u);
  for (const char* key :
       {"bookName",    "bookPath",     "bookThumb",      "progress",        "onlineBook", "vq_onlineBook",
        "nid",         "gid",          "chapterCount",   "lastChapterPage", "bFull",      "bookId",
        "bookSource",  "bookSourceId", "bookSourceName", "bUpdated",        "extType",    "adType",
        "createdDate", "flag",         "book_author",    "latestChapter",   "updateTime"})
    EXPECT_TRUE(file[0].contains(key)) << key;

  restart();
  ASSERT_EQ(lib().bookCount(), 1);
  auto book = lib().bookAtIndex(0);
  EXPECT_EQ(book->bookId(), "vq_12");
  // The stored path is relative to the home: the VQ data folder followed by the book id.
  EXPECT_EQ(book->bookPath(), "Library/Application Support/VQOnlineReadData/vq_12");
  ASSERT_TRUE(lib().getLatestReadBook());
  EXPECT_EQ(lib().getLatestReadBook()->bookId(), "vq_12");
  EXPECT_EQ(readJsonFile(JWBookManager::latestReadFilePath()).size(), 1u);
}

// Rescan rules: a 1000-byte .txt is left out while a 1001-byte one is added, ".EPUB" is accepted
// in capitals, and .doc files, folders and dangling links are skipped. The name "same" is taken
// once even though both Documents and Downloads hold a file of that name.
TEST_F(Library, RescanSkipsSmallOrUnreadableFilesAndGoesOn) {
  const std::string downloads = support() + "/Downloads";
  writeSized(documents() + "/small.txt", 1000);
  writeSized(documents() + "/big.txt", 1001);
  writeSized(documents() + "/novel.EPUB", 5000);
  writeSized(documents() + "/notes.doc", 5000);
  writeSized(documents() + "/same.txt", 2000);
  fs::create_directories(documents() + "/folder.txt");
  fs::create_symlink(documents() + "/missing", documents() + "/dangling.txt");
  writeSized(downloads + "/fetched.txt", 2000);  // no file of that name in Documents
  writeSized(downloads + "/same.epub", 2000);

  auto got = libraryNames();
  // Sorted because the test does not rely on the order the rescan adds books in.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"big", "fetched", "novel", "same"}));
  auto fetched = lib().getBookFromPath(downloads + "/fetched.txt");
  EXPECT_EQ(fetched->bookPath(), "Library/Application Support/Downloads/fetched.txt");
}

// The background rescan lists the folders away from the caller and adds books on the main thread.
// A book added directly in the meantime is not doubled, and a file deleted after the listing is
// not added.
TEST_F(Library, RescanInTheBackgroundReadsTheFoldersOffTheCallerAndAddsOnMain) {
  lib();
  writeSized(documents() + "/uploaded.txt", 2000);
  writeSized(documents() + "/uploaded.epub", 2000);  // the same book
  writeSized(documents() + "/second.txt", 2000);
  writeSized(documents() + "/deleted.txt", 2000);
  bool done = false, doneOnMain = false;
  // done shows the callback ran, and doneOnMain shows which thread it ran on; both are read after
  // runUntil.
  JWBookManager::updateBookfileInBackground([&] {
    done = true;
    doneOnMain = base::isMainThread();
  });
  // Nothing of the scan happened on the caller's thread ...
  EXPECT_EQ(lib().bookCount(), 0);
  // ... and a book the library takes meanwhile is not added twice ...
  EXPECT_TRUE(lib().addBookItemAtPath(documents() + "/second.txt"));
  // ... nor one whose file is deleted after the scan found it.
  while (base::dispatchedInFlight() > 0) ::usleep(1000);
  // Removed only after the dispatched work has drained, so the scan has already listed it and the
  // adding step must notice it is gone.
  fs::remove(documents() + "/deleted.txt");
  ASSERT_TRUE(runUntil([&] { return done; }));
  EXPECT_TRUE(doneOnMain);
  // uploaded.txt and uploaded.epub make one entry, and second, added directly while the scan ran,
  // appears once.
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"second", "uploaded"}));
  EXPECT_EQ(libraryFile().size(), 2u) << "the books found are written";
}

// Rescans asked for one after another (an upload each, from the server's threads) join the one
// still waiting for a worker: each asker's `done` runs once, on the main thread, and finds its
// own book in the library, which the rescan it joined read after the file came.
TEST_F(Library, EachBackgroundRescanAskedForFindsItsBookWhicheverRescanItJoins) {
  // Forty uploads each write a file and ask for a rescan from a thread other than main; doneTimes
  // catches a callback run twice or never.
  lib();
  constexpr int kBooks = 40;
  std::vector<int> doneTimes(kBooks, 0);
  std::vector<bool> foundOwn(kBooks, false);
  std::thread uploads([&] {
    for (int i = 0; i < kBooks; ++i) {
      writeSized(documents() + "/up" + std::to_string(i) + ".txt", 2000);
      JWBookManager::updateBookfileInBackground([&, i] {
        ++doneTimes[i];
        foundOwn[i] =
            base::isMainThread() && lib().getBookFromPath(documents() + "/up" + std::to_string(i) + ".txt") != nullptr;
      });
    }
  });
  uploads.join();
  // Waits until every count is exactly 1, then drains the queue so that a second run of any
  // callback would still show below.
  ASSERT_TRUE(runUntil([&] { return std::count(doneTimes.begin(), doneTimes.end(), 1) == kBooks; }));
  runUntilIdle();
  EXPECT_EQ(doneTimes, std::vector<int>(kBooks, 1));
  EXPECT_EQ(foundOwn, std::vector<bool>(kBooks, true));
  EXPECT_EQ(lib().bookCount(), kBooks);
}

// Store and online records become shelf entries. A store detail gets a Downloads path built from
// its name and format, a ZS book gets a cover name hashed from its cover URL and its own folder,
// and a VQ book is marked full and carries its author.
TEST_F(Library, StoreRecordsBecomeLibraryRecords) {
  auto zsId = std::string("0123456789abcdef01234567");
  lib().addBook(zsBook(zsId, "追书"));
  auto detail = JWBaseDataObject::withDictionary<VQBookDetail>(
      json{{"id", 5}, {"name", "下载"}, {"format", "epub"}, {"cover_url", "http://h/c1.jpg"}});
  lib().addBook(detail);
  lib().insertBook(vqBook(7, "在线"), 2);

  // The download heads the list though the ZS book was added before it, and insertBook at 2 places
  // the VQ book last.
  ASSERT_EQ(libraryNames(), (std::vector<std::string>{"下载", "追书", "在线"}));
  auto dl = lib().bookAtIndex(0);
  EXPECT_EQ(dl->bookPath(), "Library/Application Support/Downloads/下载.epub");
  EXPECT_EQ(dl->bookThumb(), detail->coverName());
  EXPECT_FALSE(dl->isOnlineBook());

  auto zs = lib().bookAtIndex(1);
  EXPECT_TRUE(zs->isOnlineBook());
  EXPECT_FALSE(zs->isVQOnlineBook());
  EXPECT_FALSE(zs->bFull());
  EXPECT_EQ(zs->bookThumb(), base::hashString(zsBook(zsId, "")->getBookCoverURL()));
  EXPECT_TRUE(base::isDirectory(zs->bookFullPath()));

  auto vq = lib().bookAtIndex(2);
  EXPECT_TRUE(vq->isVQOnlineBook());
  EXPECT_TRUE(vq->bFull());
  EXPECT_EQ(vq->bookAuthor(), "作者");

  // Nothing, an unknown record or an index past the end adds nothing but still writes.
  fs::remove(JWBookManager::libraryFilePath());
  lib().addBook(nullptr);
  EXPECT_EQ(libraryFile().size(), 3u);
  lib().addBook(std::make_shared<VQOLBookSite>());
  // Index 9 is past the end of three books, so nothing is inserted.
  lib().insertBook(vqBook(8, "远"), 9);
  EXPECT_EQ(lib().bookCount(), 3);

  EXPECT_TRUE(lib().isOnlineBookExist(vqBook(7, "").get()));
  EXPECT_FALSE(lib().isOnlineBookExist(lib().bookAtIndex(2).get()));
}

// Ids with parent-directory parts are refused and logged, so no folder is made. Tampered entries
// are removed from the shelf while every file outside their own folder stays.
TEST_F(Library, HostileIdsAndNamesNeverWriteOrDeleteOutsideTheirFolder) {
  // A file beside the home, the place an escaping relative path from the home would reach.
  const fs::path outside = home().parent_path() / (home().filename().string() + "-outside.txt");
  ASSERT_TRUE(base::writeFile(outside, "keep"));
  ASSERT_TRUE(base::writeFile(documents() + "/keep.txt", "keep"));

  expectErrorLog("refused the book id");
  lib().addBook(zsBook("../../../Documents", "坏"));
  expectErrorLog("refused the book id");
  lib().addBook(JWBaseDataObject::withDictionary<VQOLBook>(json{{"_id", "../../x"}, {"title", "坏"}}));
  EXPECT_EQ(lib().bookCount(), 0);
  EXPECT_FALSE(base::fileExists(support() + "/x"));

  auto text = std::make_shared<VQOLBookText>();
  text->setSourceURL("http://s/1");
  expectErrorLog("refused the book id");
  lib().saveVQOnlineBookText(text, "vq_/../../../Documents");
  expectErrorLog("refused the book id");
  lib().saveVQOnlineBookChapterList(VQOLBookToc(), "vq_..");

  // Entries tampered with in the library file.
  auto online = localBook("坏在线", "Documents");
  online->setIsOnlineBook(true);
  online->setIsVQOnlineBook(true);
  online->setBookId("vq_../../Documents");
  // Its path climbs out of the home to the file made at the start of the test.
  auto escaping = localBook("坏本地", "../" + outside.filename().string());
  // An archive entry named "..", whose extraction folder under tmp would be tmp's parent; the end
  // checks tmp still exists.
  auto archive = localBook("..", "Documents/keep.rar");
  for (auto& b : {online, escaping, archive}) lib().insertBook(b, 0);
  ASSERT_EQ(lib().bookCount(), 3);

  expectErrorLog("refused to remove the files");
  lib().deleteBookByBook(*online);
  expectErrorLog("refused to remove");
  lib().deleteBookByBook(*escaping);
  // No error is expected for the archive entry; its entry goes and its file is kept.
  lib().deleteBookByBook(*archive);
  EXPECT_EQ(lib().bookCount(), 0);
  EXPECT_TRUE(base::fileExists(outside));
  EXPECT_TRUE(base::fileExists(documents() + "/keep.txt"));
  EXPECT_TRUE(base::isDirectory(base::Sandbox::tmp()));
  fs::remove(outside);
}

// For each kind of entry, two with one title are inserted and the second is deleted. The first
// must stay, and for files it must keep its file while the other's file goes. Tiles are ad entries
// with no local file, so the file checks skip them.
TEST_F(Library, DeletingAnEntryRemovesThatBookNeverAnotherOfTheSameTitle) {
  struct Row {
    std::string what;
    std::shared_ptr<XRBook> first, second;
  };
  // An ad tile: ext type 0, ad type 20, marked online, with a URL as its path.
  auto tile = [](const std::string& url) {
    auto t = localBook("同名", url);
    t->setExtType(0);
    t->setAdType(20);
    t->setIsOnlineBook(true);
    t->setBookShelfFlag(3);
    return t;
  };
  writeSized(documents() + "/a/同名.txt", 10);
  writeSized(documents() + "/b/同名.txt", 10);
  // A tmp folder under the shared title, which is expected to be gone once the archive rows are
  // deleted.
  fs::create_directories(base::Sandbox::tmp() / "同名");
  writeSized(documents() + "/a/同名.rar", 10);
  writeSized(documents() + "/b/同名.rar", 10);
  const std::vector<Row> rows = {
      {"local", localBook("同名", "Documents/a/同名.txt"), localBook("同名", "Documents/b/同名.txt")},
      {"archive", localBook("同名", "Documents/a/同名.rar"), localBook("同名", "Documents/b/同名.rar")},
      {"tile", tile("http://ads/1"), tile("http://ads/2")},
      {"tile whose address ends like an archive", tile("http://ads/1.rar"), tile("http://ads/2.rar")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    lib().insertBook(row.first, 0);
    lib().insertBook(row.second, 0);
    lib().deleteBookByBook(*row.second);
    ASSERT_EQ(lib().bookCount(), 1);
    EXPECT_EQ(lib().bookAtIndex(0)->bookPath(), row.first->bookPath());
    // rfind at position 0 tests whether the row name starts with "tile".
    if (row.what.rfind("tile", 0) != 0) {
      EXPECT_TRUE(base::fileExists(row.first->bookFullPath()));
      EXPECT_FALSE(base::fileExists(row.second->bookFullPath()));
    }
    lib().deleteBookByIndex(0);
    EXPECT_EQ(lib().bookCount(), 0);
  }
  EXPECT_FALSE(base::fileExists(base::Sandbox::tmp() / "同名"));
}

// Deleting a VQ book removes its data folder, its chapter list and its reading environment, while
// its recent-list entry stays.
TEST_F(Library, DeletingAnOnlineBookRemovesItsFilesAndLeavesTheRecentEntry) {
  lib().addBook(vqBook(3, "在线"));
  auto book = lib().bookAtIndex(0);
  auto text = std::make_shared<VQOLBookText>();
  text->setSourceURL("http://s/1");
  lib().saveVQOnlineBookText(text, "vq_3");
  lib().saveVQOnlineBookChapterList(VQOLBookToc(), "vq_3");
  auto mark = std::make_shared<JWBookMark>();
  ReadBehaveManager::shareManager().saveReadEnv(mark, book->bookFullPath(), true);
  lib().addLatestReadBook(*book);
  const std::string toc = JWBookManager::chapterListDirectory() + "/vq_3_toc.json";
  ASSERT_TRUE(base::fileExists(toc));

  // A book that is not in the library touches nothing.
  auto stranger = std::make_shared<XRBook>(*book);
  stranger->setBookId("vq_4");
  lib().deleteBookByBook(*stranger);
  EXPECT_TRUE(base::isDirectory(book->bookFullPath()));

  lib().deleteBookByBook(*book);
  EXPECT_EQ(lib().bookCount(), 0);
  EXPECT_FALSE(base::fileExists(book->bookFullPath()));
  EXPECT_FALSE(base::fileExists(toc));
  EXPECT_EQ(ReadBehaveManager::shareManager().getReadEnv(book->bookFullPath(), true), nullptr);
  EXPECT_EQ(lib().getLatestReadBook()->bookId(), "vq_3");
}

// The recent list is newest first, moves a book read again to the front and holds four entries:
// adding E pushes out D, the oldest.
TEST_F(Library, RecentListKeepsOneEntryPerBookNewestFirstAndAtMostFour) {
  auto online = [](const std::string& id) {
    auto b = localBook(id, "Library/Application Support/VQOnlineReadData/" + id);
    b->setIsOnlineBook(true);
    b->setBookId(id);
    return b;
  };
  for (const char* id : {"vq_D", "vq_C", "vq_B", "vq_A"}) lib().addLatestReadBook(*online(id));
  auto ids = [] {
    std::vector<std::string> out;
    // Online entries are shown by id, and local ones, whose id is empty, by path.
    for (auto& b : lib().latestReadBooks()) out.push_back(b->bookId().empty() ? b->bookPath() : b->bookId());
    return out;
  };
  ASSERT_EQ(ids(), (std::vector<std::string>{"vq_A", "vq_B", "vq_C", "vq_D"}));
  lib().addLatestReadBook(*online("vq_C"));
  EXPECT_EQ(ids(), (std::vector<std::string>{"vq_C", "vq_A", "vq_B", "vq_D"}));
  lib().addLatestReadBook(*online("vq_E"));
  EXPECT_EQ(ids(), (std::vector<std::string>{"vq_E", "vq_C", "vq_A", "vq_B"}));

  // Local books are told apart by path.
  lib().addLatestReadBook(*localBook("L1", "Documents/L1.txt"));
  lib().addLatestReadBook(*localBook("L2", "Documents/L2.txt"));
  lib().addLatestReadBook(*localBook("L1", "Documents/L1.txt"));
  EXPECT_EQ(ids(), (std::vector<std::string>{"Documents/L1.txt", "Documents/L2.txt", "vq_E", "vq_C"}));

  restart();
  EXPECT_EQ(ids(), (std::vector<std::string>{"Documents/L1.txt", "Documents/L2.txt", "vq_E", "vq_C"}));
  // Removes the newest entry, leaving L2 as the latest.
  lib().deleteLatestReadBook();
  EXPECT_EQ(lib().getLatestReadBook()->bookPath(), "Documents/L2.txt");
}

// Entries matching the online book by id or by path are removed. samePath has no id but the same
// folder, so it goes too, and the two local books stay.
TEST_F(Library, ForgettingABookDropsEveryRecentEntryWithItsIdOrPathAndNoOther) {
  auto online = localBook("在线", "Library/Application Support/VQOnlineReadData/vq_7");
  online->setIsOnlineBook(true);
  online->setBookId("vq_7");
  auto samePath = localBook("旧名", online->bookPath());  // an entry of the same folder without the id
  auto other = localBook("L1", "Documents/L1.txt");
  auto noId = localBook("L2", "Documents/L2.txt");
  for (auto* b : {samePath.get(), other.get(), online.get(), noId.get()}) lib().addLatestReadBook(*b);
  ASSERT_EQ(lib().latestReadBooks().size(), 4u);

  lib().deleteLatestReadBooksOf(*online);
  auto left = lib().latestReadBooks();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]->bookPath(), "Documents/L2.txt");
  EXPECT_EQ(left[1]->bookPath(), "Documents/L1.txt");
  // A local book goes by its path; the empty id of local books matches nothing else.
  lib().deleteLatestReadBooksOf(*noId);
  // After the restart only L1 remains, so the removal by L2's path was written to the file.
  restart();
  ASSERT_EQ(lib().latestReadBooks().size(), 1u);
  EXPECT_EQ(lib().getLatestReadBook()->bookPath(), "Documents/L1.txt");
}

// A library file cut off inside its third entry is copied to ".broken-1". The two complete entries
// are kept and written back, and they survive a restart.
TEST_F(Library, ATornLibraryFileIsSetAsideAndItsReadableEntriesKept) {
  json a = *localBook("A", "Documents/A.txt")->proxyForJson();
  json b = *localBook("B", "Documents/B.txt")->proxyForJson();
  const std::string torn = "[" + base::writeJson(a) + "," + base::writeJson(b) + ",{\"bookName\":\"C\",\"book";
  ASSERT_TRUE(base::writeFile(JWBookManager::libraryFilePath(), torn));
  // The files exist so that the start keeps both entries instead of dropping them as missing.
  for (const char* file : {"/A.txt", "/B.txt"}) writeSized(documents() + file, 10);

  expectErrorLog("set aside");
  expectErrorLog("was damaged");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(*base::readFile(JWBookManager::libraryFilePath() + ".broken-1"), torn);
  EXPECT_EQ(libraryFile().size(), 2u);

  restart();
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A", "B"}));
}

// A leftover temporary file is not read as the library, and a write that fails at its rename
// leaves the previous file byte for byte.
TEST_F(Library, ALeftoverTemporaryFileOrAFailedWriteLosesNothing) {
  for (const char* file : {"/A.txt", "/B.txt"}) writeSized(documents() + file, 10);
  lib().addBook(localBook("A", "Documents/A.txt"));
  const std::string before = *base::readFile(JWBookManager::libraryFilePath());
  const std::string dir = support() + "/ReadCore";
  // Looks like a half-finished write; after the restart it has contributed no entry.
  ASSERT_TRUE(base::writeFile(dir + "/.bookrecord.json.tmp-123", "[{\"bookName\":\"half"));

  // The next atomic write fails at its rename step, so adding B logs an error and must not touch
  // the old file.
  base::testing::setAtomicWriteFault(base::testing::AtomicWriteFault::Rename);
  expectErrorLog("cannot write");
  lib().addBook(localBook("B", "Documents/B.txt"));
  base::testing::setAtomicWriteFault(base::testing::AtomicWriteFault::None);
  EXPECT_EQ(*base::readFile(JWBookManager::libraryFilePath()), before);

  restart();
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A"}));
}

// updateBookSource marks a ZS book as having a chosen source that can be found by source id.
// updateVQBookSource copies the site's domain, last chapter name and modification time, the last
// shown as year, month and day with Chinese unit characters.
TEST_F(Library, ChosenSourcesAreRecordedOncePerSource) {
  const std::string zsId = "0123456789abcdef01234567";
  lib().addBook(zsBook(zsId, "追书"));
  lib().addBook(vqBook(9, "在线"));
  auto source =
      JWBaseDataObject::withDictionary<ZSBookSource>(json{{"_id", "s1"}, {"link", "http://s"}, {"name", "站"}});
  lib().updateBookSource(*source, zsId);
  auto zs = lib().getBookFromBookId(zsId);
  EXPECT_TRUE(zs->haveSourceSelected());
  EXPECT_EQ(lib().getBookFromBookSourceId("s1")->bookId(), zsId);

  auto site = JWBaseDataObject::withDictionary<VQOLBookSite>(json{{"id", 4},
                                                                  {"link", "http://v"},
                                                                  {"domain", "域"},
                                                                  {"last_chapter_name", "末章"},
                                                                  {"gmt_modified", "2015-06-01T12:30:00"}});
  lib().updateVQBookSource(*site, "vq_9");
  auto vq = lib().getBookFromBookId("vq_9");
  EXPECT_EQ(vq->bookSourceName(), "域");
  EXPECT_EQ(vq->latestChapter(), "末章");
  EXPECT_EQ(vq->updateTime(), "2015年06月01日");

  // The same source again changes nothing, not even a later edit of the name.
  site->setDomain("别名");
  lib().updateVQBookSource(*site, "vq_9");
  EXPECT_EQ(lib().getBookFromBookId("vq_9")->bookSourceName(), "域");
}

// addBook puts each local book at the front, giving A B C; moving index 0 to index 2 then yields B
// C A.
TEST_F(Library, BooksMoveAndLocalFilesAreAddedOncePerName) {
  for (const char* n : {"C", "B", "A"}) lib().addBook(localBook(n, std::string("Documents/") + n + ".txt"));
  lib().shiftBookAtIndexToIndex(0, 2);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"B", "C", "A"}));
  lib().shiftBookAtIndexToIndex(0, 3);  // outside: nothing
  // B is found by its path alone, since the record's name is empty.
  lib().shiftBookToTail(*localBook("", "Documents/B.txt"));
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"C", "A", "B"}));

  // A path outside Documents is refused, and so is a missing file. Adding D twice succeeds both
  // times but leaves a single entry, at the end.
  EXPECT_FALSE(lib().addBookItemAtPath("/a/b.txt"));
  EXPECT_FALSE(lib().addBookItemAtPath(documents() + "/none.txt"));
  writeSized(documents() + "/D.txt", 10);
  EXPECT_TRUE(lib().addBookItemAtPath(documents() + "/D.txt"));
  EXPECT_TRUE(lib().addBookItemAtPath(documents() + "/D.txt"));
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"C", "A", "B", "D"}));
  EXPECT_EQ(lib().bookAtIndex(3)->bookPath(), "Documents/D.txt");
}

// A library file that cannot be read is renamed to the next free ".broken-N", and a new library is
// built from the rescan. When no such name is free, the file is left untouched for the whole run,
// even through later saves.
TEST_F(Library, ALibraryFileThatCannotBeReadIsNeverWrittenOver) {
  const std::string file = JWBookManager::libraryFilePath();
  const std::string dir = support() + "/ReadCore";
  writeSized(documents() + "/new.txt", 2000);
  json kept = json::array({*localBook("Kept", "Documents/kept.txt")->proxyForJson()});

  // In the way of reading: a folder where the file should be (for root, permissions are no bar).
  fs::create_directories(file);
  // The folder's content is a valid library, and it has to turn up unchanged in the set-aside
  // folder.
  ASSERT_TRUE(base::writeFile(file + "/inside", base::writeJson(kept)));
  expectErrorLog("set aside");
  expectErrorLog("could not be read");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"new"}));
  EXPECT_EQ(*base::readFile(file + ".broken-1/inside"), base::writeJson(kept));
  EXPECT_EQ(libraryFile().size(), 1u);

  // The first set-aside took ".broken-1", so this one is expected under ".broken-2".
  if (::geteuid() != 0) {
    restart();
    ASSERT_TRUE(base::writeFile(file, base::writeJson(kept)));
    ::chmod(file.c_str(), 0);
    expectErrorLog("set aside");
    expectErrorLog("could not be read");
    EXPECT_EQ(libraryNames(), (std::vector<std::string>{"new"}));
    ::chmod((file + ".broken-2").c_str(), 0644);
    EXPECT_EQ(*base::readFile(file + ".broken-2"), base::writeJson(kept));
  }

  // Unreadable, and no name left to set it aside under: it stays as it is for the whole run.
  restart();
  fs::remove_all(file);
  fs::create_directories(file);
  ASSERT_TRUE(base::writeFile(file + "/inside", "x"));
  // Takes every name from ".broken-1" to ".broken-999" so that none is free.
  for (int n = 1; n < 1000; ++n) fs::create_directories(file + ".broken-" + std::to_string(n));
  expectErrorLog("left alone");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"new"}));
  // A save after the start must not replace the unreadable folder, which still holds "x".
  lib().addBook(localBook("More", "Documents/more.txt"));
  EXPECT_EQ(*base::readFile(file + "/inside"), "x");
  for (int n = 1; n < 1000; ++n) fs::remove_all(file + ".broken-" + std::to_string(n));
}

// A record nested 100000 arrays deep is handled like a torn file: the file is set aside, entry A
// is kept and written back.
TEST_F(Library, ADeeplyNestedRecordIsSetAsideLikeATornOne) {
  json a = *localBook("A", "Documents/A.txt")->proxyForJson();
  const std::string deep = "{\"bookName\":\"D\",\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string text = "[" + base::writeJson(a) + "," + deep + "]";
  ASSERT_TRUE(base::writeFile(JWBookManager::libraryFilePath(), text));
  writeSized(documents() + "/A.txt", 10);
  expectErrorLog("set aside");
  expectErrorLog("was damaged");
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(*base::readFile(JWBookManager::libraryFilePath() + ".broken-1"), text);
  restart();
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"A"}));
}

// A file whose name is not UTF-8 is logged and left out at each of three starts while its UTF-8
// twin is added once. Adding it directly fails and keeps the file.
TEST_F(Library, BookFilesWhoseNamesAreNotUtf8AreRefusedOnceAndNeverDuplicated) {
  const std::string gbk = documents() + "/\xD6\xD0\xCE\xC4.txt";  // "中文" in GB 2312
  writeSized(gbk, 2000);
  writeSized(documents() + "/中文.txt", 2000);
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    restart();
    expectErrorLog("not UTF-8");
    EXPECT_EQ(libraryNames(), (std::vector<std::string>{"中文"}));
    EXPECT_EQ(libraryFile().size(), 1u);
  }
  expectErrorLog("not UTF-8");
  EXPECT_FALSE(lib().addBookItemAtPath(gbk));
  EXPECT_EQ(lib().bookCount(), 1);
  EXPECT_TRUE(base::fileExists(gbk));
}

// Deleting an entry removes the book's file only when no other entry uses it. Entries for a folder
// or for a link to a folder log an error, and the folder and link stay.
TEST_F(Library, DeleteAndMoveActOnTheChosenEntryAndRemoveOnlyBookFiles) {
  const std::string shared = documents() + "/shared.txt";
  writeSized(shared, 10);  // small: the rescan leaves it out
  auto twin = [](double progress) {
    auto b = localBook("shared", "Documents/shared.txt");
    b->setProgress(progress);
    return b;
  };
  // Two entries of one file: deleting the second leaves the first, and the file for it.
  lib().insertBook(twin(0.25), 0);
  lib().insertBook(twin(0.75), 1);
  lib().deleteBookByIndex(1);
  ASSERT_EQ(lib().bookCount(), 1);
  EXPECT_DOUBLE_EQ(lib().bookAtIndex(0)->progress(), 0.25);
  EXPECT_TRUE(base::fileExists(shared));
  // The last entry of a file takes the file with it.
  lib().deleteBookByIndex(0);
  EXPECT_EQ(lib().bookCount(), 0);
  EXPECT_FALSE(base::fileExists(shared));

  // Moving one of two equal entries keeps both.
  writeSized(shared, 10);  // small: the rescan leaves it out
  lib().insertBook(twin(0.5), 0);
  lib().insertBook(twin(0.5), 0);
  lib().insertBook(localBook("other", "Documents/other.txt"), 2);
  lib().shiftBookAtIndexToIndex(0, 2);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"shared", "other", "shared"}));
  // Removes both entries of shared.txt, and with the last of them the file.
  lib().deleteBooks({0, 2});
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"other"}));
  EXPECT_FALSE(base::fileExists(shared));
  lib().deleteBookByIndex(0);

  // A record naming a folder (or the link to one) removes its entry, never the folder.
  writeSized(documents() + "/dir/book.txt", 2000);
  fs::create_directory_symlink(documents() + "/dir", documents() + "/link.txt");
  lib().insertBook(localBook("dir", "Documents/dir"), 0);
  lib().insertBook(localBook("link", "Documents/link.txt"), 0);
  expectErrorLog("not a book file");
  expectErrorLog("not a book file");
  lib().deleteBookByIndex(1);
  lib().deleteBookByIndex(0);
  EXPECT_EQ(lib().bookCount(), 0);
  EXPECT_TRUE(base::fileExists(documents() + "/dir/book.txt"));
  EXPECT_TRUE(fs::is_symlink(documents() + "/link.txt"));
}

// With flag 11, index 0 selects the entry flagged 11 rather than the library's first entry, both
// for deleting and for moving.
TEST_F(Library, DeleteByShelfPositionRemovesTheEntryShownThere) {
  auto twin = [](double progress, int64_t flag) {
    auto b = localBook("shared", "Documents/shared.txt");
    b->setProgress(progress);
    b->setBookShelfFlag(flag);
    return b;
  };
  writeSized(documents() + "/shared.txt", 10);
  lib().insertBook(twin(0.25, 10), 0);
  lib().insertBook(twin(0.75, 11), 1);
  lib().deleteBookByIndexWithFlag(0, 11);
  ASSERT_EQ(lib().bookCount(), 1);
  EXPECT_DOUBLE_EQ(lib().bookAtIndex(0)->progress(), 0.25);
  lib().insertBook(twin(0.75, 11), 1);
  lib().shiftBookAtIndexToIndexWithFlag(0, 0, 11);
  EXPECT_DOUBLE_EQ(lib().bookAtIndex(0)->progress(), 0.75);
}

// A deletion cut short after the book's file went (a kill before the library was saved) leaves
// an entry without its file: the next start drops it with its reading records, so the shelf no
// longer shows it and its name is free; books with their files, online books, tiles and the
// recent list stay as they are.
TEST_F(Library, AStartDropsLocalBooksWhoseFileIsGoneWithTheirReadingRecords) {
  // An ad tile as in the tests above; it has no file, and it must stay.
  auto tile = localBook("广告", "http://ads/app");
  tile->setExtType(0);
  tile->setAdType(20);
  // No folder is created for it, and as an online book it is kept all the same.
  auto online = localBook("在线", "Library/Application Support/VQOnlineReadData/vq_7");  // no folder
  online->setIsOnlineBook(true);
  online->setBookId("vq_7");
  for (const auto& book :
       {localBook("kept", "Documents/kept.txt"), localBook("gone", "Documents/gone.txt"),
        localBook("novel", "Documents/novel.epub"), localBook("archive", "Documents/archive.rar"),
        localBook("freed", "Documents/freed.txt"), localBook("shared", "Documents/shared.txt"),
        localBook("shared", "Library/Application Support/Downloads/shared.txt"),
        localBook("inside", "Documents/closed/inside.txt"), online, tile, localBook("shared", "Documents/shared.rar"),
        localBook("../outside", "Documents/outside.rar")})
    lib().insertBook(book, lib().bookCount());
  // The archives' extraction folders: one of its own, one whose name a remaining book has, and
  // one a name of two components would reach outside "tmp".
  const fs::path tmp = base::Sandbox::tmp();
  for (const char* folder : {"archive", "shared", "../outside"}) writeSized((tmp / folder / "a.txt").string(), 10);
  // Only these files exist. gone, novel, archive, freed.txt, Documents/shared.txt, shared.rar and
  // outside.rar have none, so their entries are dropped.
  writeSized(documents() + "/kept.txt", 2000);
  writeSized(documents() + "/freed.epub", 2000);  // the rescan takes it once "freed" is gone
  writeSized(support() + "/Downloads/shared.txt", 2000);
  writeSized(documents() + "/closed/inside.txt", 2000);
  auto& records = ReadBehaveManager::shareManager();
  auto mark = std::make_shared<JWBookMark>();
  mark->setName("书签");
  mark->setPercent(12);
  // Reading records for three paths whose files are missing; those of gone and novel are checked
  // to be gone after the start.
  for (const char* path : {"Documents/gone.txt", "Documents/novel.epub", "Documents/shared.txt"}) {
    records.saveReadEnv(std::make_shared<JWBookMark>(*mark), path, false);
    records.saveBookMark(std::make_shared<JWBookMark>(*mark), path, false);
    records.saveBookTitleFilePathIsOnline({std::make_shared<JWBookTitle>()}, path, false);
  }
  // The unpacked copy of novel's EPUB, named by hashName of its relative path, is expected to go
  // with the entry.
  const std::string unpacked = support() + "/EpubReadData/" + JWBookManager::hashName("Documents/novel.epub");
  fs::create_directories(unpacked);
  lib().addLatestReadBook(*localBook("gone", "Documents/gone.txt"));
  // A book in a folder that cannot be looked into may well be there: it stays.
  fs::permissions(documents() + "/closed", fs::perms::none);

  restart();
  lib();  // a start
  // Access is given back right after the start, before any assertion can stop the test.
  fs::permissions(documents() + "/closed", fs::perms::owner_all);
  EXPECT_EQ(libraryNames(), (std::vector<std::string>{"kept", "shared", "inside", "在线", "广告", "freed"}));
  // Of the three entries named shared, only the Downloads one has its file.
  EXPECT_EQ(lib().bookAtIndex(1)->bookPath(), "Library/Application Support/Downloads/shared.txt");
  EXPECT_EQ(lib().bookAtIndex(5)->bookPath(), "Documents/freed.epub");
  EXPECT_EQ(libraryFile().size(), 6u);
  auto& after = ReadBehaveManager::shareManager();
  for (const char* path : {"Documents/gone.txt", "Documents/novel.epub"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(after.getReadEnv(path, false), nullptr);
    EXPECT_FALSE(after.getMarkArray(path, false).has_value());
    EXPECT_FALSE(after.getTitleArray(path, false).has_value());
  }
  EXPECT_FALSE(base::fileExists(unpacked));
  // archive's extraction folder goes; shared's stays because a remaining book has that name, and
  // "../outside" stays because it lies outside tmp.
  EXPECT_FALSE(base::fileExists(tmp / "archive"));
  EXPECT_TRUE(base::fileExists(tmp / "shared/a.txt"));
  EXPECT_TRUE(base::fileExists(tmp / "../outside/a.txt"));
  // Records are kept by file name: the book in Downloads keeps what was read of it.
  EXPECT_NE(after.getReadEnv("Library/Application Support/Downloads/shared.txt", false), nullptr);
  // The recent list keeps the entry of the dropped book.
  ASSERT_EQ(lib().latestReadBooks().size(), 1u);
  EXPECT_EQ(lib().latestReadBooks()[0]->bookPath(), "Documents/gone.txt");
}

// The data folder may lie under any folder: its books join the library once, named by their
// files, however often it starts, and an EPUB book's unpacked copy goes with the book.
TEST_F(Library, BooksOfAHomeUnderAnyFolderJoinOnceWithTheirOwnNames) {
  // For each home shape (plain, under a Documents folder, under a symlink, with a trailing slash),
  // three starts give exactly alpha and beta, named by their files. Deleting the EPUB removes its
  // unpacked copy.
  const fs::path root = home();
  fs::create_directories(root / "linked");
  fs::create_directory_symlink(root / "linked", root / "link");
  for (const char* where :
       {"plain", "u/Documents/novels", "u/MyDocuments/x", "u/Library/Application Support/p", "link", "u/Documents/"}) {
    SCOPED_TRACE(where);
    base::Sandbox::setHome(root / where);
    restart();
    writeSized(documents() + "/alpha.txt", 2000);
    ASSERT_TRUE(fs::copy_file(fixture("epub/debmake-doc.zh-cn.epub"), documents() + "/beta.epub"));
    for (int start = 1; start <= 3; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      restart();
      std::map<std::string, std::string> books;
      for (const auto& b : lib().allBooks()) books.emplace(b->bookName(), b->bookPath());
      EXPECT_EQ(lib().bookCount(), 2);
      EXPECT_EQ(books, (std::map<std::string, std::string>{{"alpha", "Documents/alpha.txt"},
                                                           {"beta", "Documents/beta.epub"}}));
    }
    // The entry is found through a fresh record with the same name and path.
    auto epub = lib().bookAtIndex(lib().indexOfBook(*localBook("beta", "Documents/beta.epub")));
    ASSERT_TRUE(epub);
    // Parsing unpacks the EPUB, and destroy releases the parser before its folder is checked and
    // the book is deleted.
    ASSERT_TRUE(JWEpubParser::epubParser()->startParseFile(epub->bookFullPath()));
    JWEpubParser::destroy();
    const fs::path unpacked = JWEpubParser::unpackFolderForBook(epub->bookFullPath());
    // The unpacked folder is named by hashName of the relative path, independent of the home.
    EXPECT_EQ(unpacked.filename(), JWBookManager::hashName("Documents/beta.epub"));
    EXPECT_TRUE(base::isDirectory(unpacked));
    lib().deleteBookByBook(*epub);
    EXPECT_EQ(libraryNames(), std::vector<std::string>{"alpha"});
    EXPECT_FALSE(base::fileExists(documents() + "/beta.epub"));
    EXPECT_TRUE(fs::is_empty(JWEpubParser::epubDataDirectory()));
  }
}

// A library made while names were taken from the whole path holds, under a home below a
// "Documents" folder, the same book again and again under a name with the home's folders in
// it, before or after an entry of the book's own name; under any other home no entry is such a
// name, and the library stays as it is. The recent list is mended alike.
TEST_F(Library, AStartGivesBooksNamedFromTheHomeTheirNamesAndDropsTheirRepeats) {
  // Entries are compared whole, so a kept entry must match its name, its file and its progress.
  struct Entry {
    std::string name;
    std::string file;  // in Documents
    double progress;
    bool operator==(const Entry&) const = default;
  };
  struct Row {
    const char* home;
    std::vector<Entry> books;        // the library as it was left, in order
    std::vector<Entry> recent;       // the recent list as it was left
    std::vector<Entry> kept;         // the library after the start, before what the rescan adds
    std::vector<std::string> added;  // the names the rescan then adds, sorted
    std::vector<Entry> recentKept;   // the recent list after the start
  };
  // Names as the home "u/Documents/novels" once gave them ("在线" is an online book).
  const std::vector<Entry> earlier = {{"novels/Documents/alpha", "alpha.txt", 37},
                                      {"novels/Documents/beta", "beta.txt", 21},
                                      {"在线", "", 0},
                                      {"novels/Documents/alpha", "alpha.txt", 5},
                                      {"novels/Documents/alpha", "alpha.txt", 6},
                                      {"novels/Documents/beta", "beta.txt", 7},
                                      {"novels/Documents/beta", "beta.txt", 8},
                                      {"alpha", "alpha.txt", 52},
                                      {"x/Documents/gamma", "gamma.txt", 0}};
  // In the first row, the home-named alpha entries at 37, 5 and 6 go because an entry named alpha
  // exists, and the first home-named beta, at 21, takes the name beta while its repeats at 7 and 8
  // go. x/Documents/gamma does not match the home and stays, and the rescan adds gamma under its
  // own name. Under "plain" nothing is renamed.
  for (const auto& row :
       std::vector<Row>{{"u/Documents/novels",
                         earlier,
                         {{"novels/Documents/alpha", "alpha.txt", 37}, {"novels/Documents/beta", "beta.txt", 21}},
                         {{"beta", "beta.txt", 21},
                          {"在线", "", 0},
                          {"alpha", "alpha.txt", 52},
                          {"x/Documents/gamma", "gamma.txt", 0}},
                         {"gamma"},
                         {{"alpha", "alpha.txt", 37}, {"beta", "beta.txt", 21}}},
                        {"plain",
                         earlier,
                         {{"novels/Documents/alpha", "alpha.txt", 37}},
                         earlier,
                         {"beta", "gamma"},
                         {{"novels/Documents/alpha", "alpha.txt", 37}}},
                        // An entry of the book's own name, after or before one named from the home: that one goes.
                        {"u/Documents/h",
                         {{"h/Documents/a b", "a b.txt", 10}, {"a b", "a b.txt", 60}},
                         {{"h/Documents/a b", "a b.txt", 10}, {"a b", "a b.txt", 60}},
                         {{"a b", "a b.txt", 60}},
                         {},
                         {{"a b", "a b.txt", 60}}},
                        {"v/Documents/h",
                         {{"a b", "a b.txt", 60}, {"h/Documents/a b", "a b.txt", 10}},
                         {{"a b", "a b.txt", 60}, {"h/Documents/a b", "a b.txt", 10}},
                         {{"a b", "a b.txt", 60}},
                         {},
                         {{"a b", "a b.txt", 60}}}}) {
    SCOPED_TRACE(row.home);
    base::Sandbox::setHome(home() / row.home);
    restart();
    // An empty file marks the online book vq_7; all others are local books in Documents with their
    // progress.
    auto book = [](const Entry& e) {
      if (!e.file.empty()) {
        auto local = localBook(e.name, "Documents/" + e.file);
        local->setProgress(e.progress);
        return local;
      }
      auto online = localBook(e.name, "Library/Application Support/VQOnlineReadData/vq_7");
      online->setIsOnlineBook(true);
      online->setBookId("vq_7");
      return online;
    };
    auto mark = std::make_shared<JWBookMark>();
    mark->setPercent(37);
    for (const auto& e : row.books) {
      lib().insertBook(book(e), lib().bookCount());
      if (e.file.empty()) continue;
      writeSized(documents() + "/" + e.file, 2000);
      // Each file gets a reading environment, and each must survive the start whether its entry
      // was renamed or dropped.
      ReadBehaveManager::shareManager().saveReadEnv(mark, "Documents/" + e.file, false);
    }
    json recent = json::array();
    for (const auto& e : row.recent) recent.push_back(*book(e)->proxyForJson());
    // Written directly so the recent list holds the old names the start has to mend.
    ASSERT_TRUE(base::writeFile(JWBookManager::latestReadFilePath(), recent.dump()));
    auto entries = [](const std::vector<JWBookManager::BookPtr>& books) {
      std::vector<Entry> out;
      for (const auto& b : books) {
        // substr(10) strips "Documents/", which is 10 characters, so the result can be compared
        // with Entry::file.
        const bool local = b->bookPath().starts_with("Documents/");
        out.push_back({b->bookName(), local ? b->bookPath().substr(10) : "", b->progress()});
      }
      return out;
    };

    for (int start = 1; start <= 2; ++start) {  // and so it stays
      SCOPED_TRACE("start " + std::to_string(start));
      restart();
      auto books = entries(lib().allBooks());
      // The rescan's additions come after the kept entries, so the tail is split off and sorted
      // before comparing.
      ASSERT_EQ(books.size(), row.kept.size() + row.added.size());
      std::vector<std::string> added;
      for (size_t i = row.kept.size(); i < books.size(); ++i) added.push_back(books[i].name);
      books.resize(row.kept.size());
      std::sort(added.begin(), added.end());
      EXPECT_EQ(books, row.kept);
      EXPECT_EQ(added, row.added);
      EXPECT_EQ(libraryFile().size(), row.kept.size() + row.added.size());
      for (const auto& e : row.books) {
        if (e.file.empty()) continue;
        EXPECT_NE(ReadBehaveManager::shareManager().getReadEnv("Documents/" + e.file, false), nullptr);
      }
      EXPECT_EQ(entries(lib().latestReadBooks()), row.recentKept);
      const auto file = readJsonFile(JWBookManager::latestReadFilePath());
      ASSERT_EQ(file.size(), row.recentKept.size());
      // The rewritten recent file must carry the mended names in the same order.
      for (size_t i = 0; i < file.size(); ++i) EXPECT_EQ(file[i].value("bookName", ""), row.recentKept[i].name);
    }
  }
}

// A named pipe given a .txt name is not a regular file, so adding it fails and the library stays
// empty.
TEST_F(Library, OnlyRegularFilesAreAddedAsBooks) {
  const std::string fifo = documents() + "/pipe-book.txt";
  fs::create_directories(documents());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_FALSE(lib().addBookItemAtPath(fifo));
  EXPECT_EQ(lib().bookCount(), 0);
}

}  // namespace
