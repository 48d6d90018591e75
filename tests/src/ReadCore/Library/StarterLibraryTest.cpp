// The starter library's online books carry the path an added online book gets, in the shipped
// file and, for a library installed without one, after the next start; their reading records
// are then kept apart. Its books are books, not house-ad tiles: the software-centre tile still
// finds its place on a shelf that holds them.
#include "src/ReadCore/Library/LibraryTestSupport.h"

#include "Ads/Records/VQAdvertiseApp.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "base/Bundle.h"

namespace {

using nlohmann::json;

class StarterLibrary : public LibraryTest {
 protected:
  // The path the library gives an online book of the maker's server added with that id.
  static std::string addedPath(const std::string& vqId) {
    auto fresh = JWBaseDataObject::withDictionary<VQOLBook>(json{{"_id", vqId.substr(3)}, {"title", "x"}});
    lib().addBook(fresh);
    auto book = lib().getBookFromBookId(vqId);
    std::string path = book ? book->bookPath() : "";
    lib().deleteBook(lib().indexOfBook(*book));
    return path;
  }

  static json shipped() {
    auto file = base::Bundle::pathForResource("bookrecord_old", "json");
    if (!file) return nullptr;
    return readJsonFile(file->string());
  }
};

TEST_F(StarterLibrary, ShippedRecordsCarryThePathOfAnAddedOnlineBook) {
  const json records = shipped();
  ASSERT_TRUE(records.is_array());
  ASSERT_FALSE(records.empty());
  for (const auto& r : records) {
    SCOPED_TRACE(r.dump());
    ASSERT_TRUE(r.value("onlineBook", false));
    const std::string id = r.value("bookId", "");
    EXPECT_EQ(r.value("bookPath", ""), addedPath(id));
  }
}

TEST_F(StarterLibrary, AnInstalledLibraryGetsThePathsOnceAndKeepsTheirRecordsApart) {
  // A home installed before: the starter records without a path, beside a local book and a
  // house-ad tile, which keep theirs.
  json records = shipped();
  ASSERT_TRUE(records.is_array());
  for (auto& r : records) r["bookPath"] = "";
  records.push_back(json{{"bookName", "本地"}, {"bookPath", "Documents/本地.txt"}, {"extType", 2}});
  records.push_back(
      json{{"bookName", "推广"}, {"bookPath", "http://ads/x"}, {"extType", 0}, {"adType", 20}, {"onlineBook", true}});
  records.push_back(
      json{{"bookName", "坏"}, {"bookPath", ""}, {"onlineBook", true}, {"vq_onlineBook", true}, {"bookId", "vq_../x"}});
  base::createDirectories(support() + "/ReadCore");
  ASSERT_TRUE(base::writeFileAtomically(JWBookManager::libraryFilePath(), records.dump()));
  writeSized(documents() + "/本地.txt", 10);
  restart();
  lib();  // a start

  const json stored = libraryFile();
  ASSERT_EQ(stored.size(), records.size());
  const auto n = shipped().size();
  for (size_t i = 0; i < n; ++i) {
    const std::string id = stored[i].value("bookId", "");
    EXPECT_EQ(stored[i].value("bookPath", ""), "Library/Application Support/VQOnlineReadData/" + id);
    EXPECT_TRUE(base::isDirectory(support() + "/VQOnlineReadData/" + id));
    EXPECT_EQ(stored[i].value("book_author", ""), records[i].value("book_author", ""));  // other keys stay
  }
  EXPECT_EQ(stored[n].value("bookPath", ""), "Documents/本地.txt");
  EXPECT_EQ(stored[n + 1].value("bookPath", ""), "http://ads/x");
  EXPECT_EQ(stored[n + 2].value("bookPath", ""), "");  // an id that is refused gets no folder

  // Two starter books: positions and contents of their own.
  auto a = lib().bookAtIndex(0), b = lib().bookAtIndex(1);
  ASSERT_NE(a->bookPath(), b->bookPath());
  auto& records2 = ReadBehaveManager::shareManager();
  auto markA = std::make_shared<JWBookMark>();
  markA->setPos(7);
  markA->setSection("第八章");
  auto markB = std::make_shared<JWBookMark>();
  markB->setPos(2);
  markB->setSection("第三章");
  records2.saveReadEnv(markA, a->bookPath(), true);
  records2.saveReadEnv(markB, b->bookPath(), true);
  auto titleA = std::make_shared<JWBookTitle>();
  titleA->setName("甲书第一章");
  auto titleB = std::make_shared<JWBookTitle>();
  titleB->setName("乙书第一章");
  records2.saveBookTitleFilePathIsOnline({titleA}, a->bookPath(), true);
  records2.saveBookTitleFilePathIsOnline({titleB}, b->bookPath(), true);

  restart();  // read back from the files
  auto& again = ReadBehaveManager::shareManager();
  a = lib().bookAtIndex(0);
  b = lib().bookAtIndex(1);
  ASSERT_TRUE(again.getReadEnv(a->bookPath(), true));
  ASSERT_TRUE(again.getReadEnv(b->bookPath(), true));
  EXPECT_EQ(again.getReadEnv(a->bookPath(), true)->pos(), 7u);
  EXPECT_EQ(again.getReadEnv(b->bookPath(), true)->pos(), 2u);
  auto contentsA = again.getTitleArray(a->bookPath(), true);
  auto contentsB = again.getTitleArray(b->bookPath(), true);
  ASSERT_TRUE(contentsA && contentsB);
  ASSERT_EQ(contentsA->size(), 1u);
  ASSERT_EQ(contentsB->size(), 1u);
  EXPECT_EQ(contentsA->front()->name(), "甲书第一章");
  EXPECT_EQ(contentsB->front()->name(), "乙书第一章");
  // The third book has neither.
  EXPECT_FALSE(again.getReadEnv(lib().bookAtIndex(2)->bookPath(), true));

  // Later starts change nothing more.
  const json before = libraryFile();
  restart();
  lib();
  EXPECT_EQ(libraryFile(), before);
}

TEST_F(StarterLibrary, ItsBooksLeaveRoomForTheSoftwareCentreTile) {
  struct Case {
    const char* what;
    bool installedWithKindZero;  // a home installed when the shipped books carried kind 0
  };
  for (const Case& c : {Case{"the shipped file", false}, Case{"an installed library with kind 0", true}}) {
    SCOPED_TRACE(c.what);
    restart();
    json records = shipped();
    ASSERT_TRUE(records.is_array());
    if (c.installedWithKindZero)
      for (auto& r : records) r["adType"] = 0;
    records.push_back(
        json{{"bookName", "推广"}, {"bookPath", "http://ads/x"}, {"extType", 0}, {"adType", 20}, {"onlineBook", true}});
    base::createDirectories(support() + "/ReadCore");
    ASSERT_TRUE(base::writeFileAtomically(JWBookManager::libraryFilePath(), records.dump()));
    restart();

    VQAdvertiseApp centre;
    centre.setAdType(0);
    centre.setAppId("rec_101");
    centre.setAppURL("http://apps/101");
    centre.setName("Recommended reader");
    lib().addAdvertiseApp(centre);

    const json stored = libraryFile();
    ASSERT_EQ(stored.size(), records.size() + 1);
    EXPECT_EQ(stored[0].value("extType", -1), 0);
    EXPECT_EQ(stored[0].value("adType", -1), 0);
    EXPECT_EQ(stored[0].value("bookPath", ""), "http://apps/101");
    for (size_t i = 1; i + 1 < stored.size(); ++i) {
      EXPECT_EQ(stored[i].value("adType", 0), -1) << stored[i].dump();
      EXPECT_EQ(stored[i].value("bookId", ""), records[i - 1].value("bookId", ""));
    }
    EXPECT_EQ(stored.back().value("adType", -1), 20);  // a tile keeps its kind
    // One tile of the kind: a second record adds none.
    lib().addAdvertiseApp(centre);
    EXPECT_EQ(libraryFile().size(), records.size() + 1);
  }
}

}  // namespace
