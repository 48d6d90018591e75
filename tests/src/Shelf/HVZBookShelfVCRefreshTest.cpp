// What a return to the foreground does on the shelf: one update check and one house-ad
// request to the stand-in, the "更新" ribbons, the stored chapter lists, the notification and
// the house-ad tiles; and what a tap on each kind of tile opens.
#include <gtest/gtest.h>

#include "Ads/AppCenterViewController.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/ToolUtility.h"
#include "base/UserDefaults.h"
#include "standin/MakerRoutes.h"
#include "src/Shelf/ShelfTestSupport.h"

namespace {

using nlohmann::json;
using shelftest::onlineBook;

// Fixture for the foreground tests. Before each test the server has its maker routes, the store
// flag is on, and the online parameters have loaded once, so the ad request their notification
// sets off has already run.
class ShelfRefresh : public shelftest::ShelfTest {
 protected:
  void SetUp() override {
    ShelfTest::SetUp();
    standin::installMakerRoutes(server);
    base::UserDefaults::standard().setBool("vq_bOnAppStore", true);  // house ads are fetched
    // The online parameters load once, as at start-up; their notification asks for the ads.
    ToolUtility::bAppstoreOnline();
    // Draining here lets that start-up ad request finish, so no answer from it arrives in the
    // middle of a test's own steps.
    runUntilIdle();
  }
  // Posts the update-check notification and then the shelf-notification one, and drains the queued
  // work so both network answers have been handled before the caller asserts.
  void foreground() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.post("checkOnlineBookUpdated");
    center.post("checkShelfNotification");
    runUntilIdle();
  }
  // Reads back the chapter list the library holds for the book id as a shared pointer; callers
  // check it before they use it.
  static std::shared_ptr<VQOLBookToc> storedList(const std::string& bookId) {
    return JWBookManager::manager().getVQOnlineBookChapterListWithBookId(bookId);
  }
  // Saves a list of `chapters` numbered entries under the book id, tied to siteId. The stored
  // count is what the update check later reports: storeList("vq_12", "501", 1) makes the request
  // carry chapter_count 1 for id 501.
  static void storeList(const std::string& bookId, const std::string& siteId, int chapters) {
    VQOLBookToc toc;
    toc.setBookSiteId(siteId);
    for (int i = 0; i < chapters; ++i) {
      auto c = JWBaseDataObject::withDictionary<VQOLBookChapter>(json{
          {"title", "第" + std::to_string(i + 1) + "章"}, {"link", "http://books.example.org/" + std::to_string(i)}});
      toc.chapters().push_back(c);
    }
    JWBookManager::manager().saveVQOnlineBookChapterList(toc, bookId);
  }
  // Builds the server's answer to the house-ad query: four entries of gen_type 20, 40, 30 and 80.
  // Only the kind-80 entry carries ext_info_1, a JSON string holding the picture list that the
  // dynamic tile cycles through.
  std::string adsAnswer(const std::string& dynamicImages) {
    json results = json::array({
        {{"id", 1}, {"name", "网页甲"}, {"gen_type", 20}, {"link", "https://ads.example.org/a"}, {"cover", "/c1.png"}},
        {{"id", 2}, {"name", "网页乙"}, {"gen_type", 40}, {"link", "javascript:alert(1)"}, {"cover", "/c2.png"}},
        {{"id", 3}, {"name", "游戏"}, {"gen_type", 30}, {"link", "https://ads.example.org/g"}},
        {{"id", 4},
         {"name", "动态"},
         {"gen_type", 80},
         {"app_id", "4"},
         {"link", "https://ads.example.org/d"},
         {"ext_info_1", dynamicImages}},
    });
    // count mirrors results.size(), which is 4 here.
    return json{{"count", results.size()}, {"results", results}}.dump();
  }
};

TEST_F(ShelfRefresh, ForegroundReturnChecksUpdatesAndFilesTheHouseAds) {
  // Site 501 of the stand-in's catalogue has three chapters; the phone holds one.
  shelve({onlineBook("vq_12", "灯下", "site", "501"), onlineBook("vq_13", "单号", "site", "5"),
          onlineBook("vq_14", "旧书", "site", "601")});
  // vq_13 gets no stored list. The request body checked below names only 501 and 601, so vq_13 is
  // not part of the check.
  storeList("vq_12", "501", 1);
  storeList("vq_14", "601", 2);
  // Both picture URLs are cached in advance under their derived image names, so the dynamic tile
  // can show them without a fetch. Red and blue differ, so the pixel check later can see the
  // switch.
  const std::string red = server.url("/img/red.png"), blue = server.url("/img/blue.png");
  JWImageCacheManager::manager().cacheImage(gfx::Image::withColor(gfx::Color::fromRGBA8(255, 0, 0), {10, 10}),
                                            JWImageCacheManager::imageNameForURL(red));
  JWImageCacheManager::manager().cacheImage(gfx::Image::withColor(gfx::Color::fromRGBA8(0, 0, 255), {10, 10}),
                                            JWImageCacheManager::imageNameForURL(blue));
  server.setJson("/api/generalize", adsAnswer(json::array({red, blue}).dump()));

  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  runUntilIdle();
  // Clearing the journal once the shelf is shown leaves only the requests made by the return to
  // the foreground.
  server.clearJournal();
  int finished = 0;
  // The observer counts each finished post; a single update check should give exactly one.
  auto watch = base::NotificationCenter::defaultCenter().addObserver("checkOnlineBookUpdatedFinished", nullptr,
                                                                     [&](const base::Notification&) { ++finished; });
  foreground();

  // This is an ASSERT because the body check that follows reads the first journal entry.
  ASSERT_EQ(server.hits("/t/check_site_update/"), 1);
  // Each book with a stored list is sent as its numeric site id with its stored chapter count, in
  // shelf order.
  EXPECT_EQ(json::parse(server.journalFor("/t/check_site_update/")[0].body),
            json::parse(R"([{"id": 501, "chapter_count": 1}, {"id": 601, "chapter_count": 2}])"));
  // The ad manager asks for its own slots; the shelf asks once, for its seven kinds in order.
  int shelfAsks = 0;
  // The ad manager's own generalize requests are in the journal too, so only hits whose type
  // parameter is the shelf's seven-kind list are counted.
  for (const auto& hit : server.journalFor("/api/generalize"))
    if (hit.param("type") == std::optional<std::string>("20,30,40,0,60,10,80")) ++shelfAsks;
  EXPECT_EQ(shelfAsks, 1);
  EXPECT_EQ(finished, 1);

  auto& library = JWBookManager::manager();
  auto book = library.getBookFromBookId("vq_12");
  ASSERT_TRUE(book);
  // vq_12 went from one chapter to the catalogue's three, so it is flagged and its list is
  // replaced. vq_14 keeps its two and stays unflagged.
  EXPECT_TRUE(book->bUpdated());
  EXPECT_FALSE(library.getBookFromBookId("vq_14")->bUpdated());
  ASSERT_TRUE(storedList("vq_12"));
  EXPECT_EQ(storedList("vq_12")->chapters().size(), 3u);
  EXPECT_EQ(storedList("vq_14")->chapters().size(), 2u);

  // Tiles: the dynamic ad first, then the others; the ribbon on the updated book.
  auto all = library.allBooks();
  // The three books and the filed house-ad tiles together give at least six entries.
  ASSERT_GE(all.size(), 6u);
  // extType 0 marks an ad entry. adType 80 is the dynamic kind, and it is filed ahead of every
  // other entry.
  EXPECT_EQ(all[0]->extType(), 0);
  EXPECT_EQ(all[0]->adType(), 80);
  auto grid = shelf->shelfView()->shelfCollectionView();
  // The grid is laid out before cells are asked for. Entries that have no cell or no model are
  // skipped in the loop.
  harness.window()->layoutIfNeeded();
  std::shared_ptr<HZVBookShelfCollectionCell> dynamicCell, bookCell;
  for (int i = 0; i < int(all.size()); ++i) {
    auto cell = std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(
        grid->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
    if (!cell || !cell->model()) continue;
    if (cell->model()->adType() == 80) dynamicCell = cell;
    if (cell->model()->bookId() == "vq_12") bookCell = cell;
  }
  ASSERT_TRUE(bookCell);
  EXPECT_FALSE(bookCell->updateImageView()->isHidden());
  ASSERT_TRUE(dynamicCell);
  harness.screenshot("shelf-after-foreground-375");

  // The dynamic tile changes its picture every second...
  ASSERT_TRUE(dynamicCell->isCycling());
  // One-second steps give the picture timer two ticks, so the cover's pixel should move from one
  // cached colour to the other.
  harness.advance(1.0);
  const auto first = dynamicCell->bookCover()->image().pixelColor(1, 1);
  harness.advance(1.0);
  const auto second = dynamicCell->bookCover()->image().pixelColor(1, 1);
  EXPECT_NE(first, second);
  // ...and stops for good while a book is open.
  JWBookShelfManagement::shareManager().setBReadingMode(true);
  harness.advance(1.0);
  EXPECT_FALSE(dynamicCell->isCycling());
  JWBookShelfManagement::shareManager().setBReadingMode(false);
}

TEST_F(ShelfRefresh, AnAnswerWithoutAChapterListNeverWipesTheStoredOne) {
  shelve({onlineBook("vq_12", "灯下", "site", "501"), onlineBook("vq_13", "二号", "site", "502"),
          onlineBook("vq_14", "三号", "site", "503"), onlineBook("vq_15", "四号", "site", "504")});
  for (const auto& [id, site] : std::vector<std::pair<std::string, std::string>>{
           {"vq_12", "501"}, {"vq_13", "502"}, {"vq_14", "503"}, {"vq_15", "504"}})
    storeList(id, site, 2);
  // The five answers are a missing list, a non-array list, an empty list, a full three-chapter
  // list, and an id that no shelved book has.
  server.setJson("/t/check_site_update/", R"([
      {"id": 501, "chapter_count": 9},
      {"id": 502, "chapter_count": 9, "chapter_infos": "none"},
      {"id": 503, "chapter_count": 9, "chapter_infos": []},
      {"id": 504, "chapter_count": 3, "chapter_infos": [{"title": "一", "link": "http://x/1"},
          {"title": "二", "link": "http://x/2"}, {"title": "三", "link": "http://x/3"}]},
      {"id": 999, "chapter_count": 1, "chapter_infos": [{"title": "一", "link": "http://x/1"}]}])");
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  int finished = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver("checkOnlineBookUpdatedFinished", nullptr,
                                                                     [&](const base::Notification&) { ++finished; });
  // The check is called directly instead of through foreground(), so only the update request runs.
  shelf->checkOnlineBookUpdated();
  runUntilIdle();
  EXPECT_EQ(finished, 1);
  // These three books keep their two stored chapters and get no ribbon, even though their
  // chapter_count says nine, because their answers carry no usable list.
  for (const char* id : {"vq_12", "vq_13", "vq_14"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(storedList(id));
    EXPECT_EQ(storedList(id)->chapters().size(), 2u);
    EXPECT_FALSE(JWBookManager::manager().getBookFromBookId(id)->bUpdated());
  }
  // Only 504, whose answer has a full list, has its list replaced and its book flagged.
  EXPECT_EQ(storedList("vq_15")->chapters().size(), 3u);
  EXPECT_TRUE(JWBookManager::manager().getBookFromBookId("vq_15")->bUpdated());
}

TEST_F(ShelfRefresh, NoQualifyingBookSendsNoCheckAndReviewModeSendsNoAdRequest) {
  // zs_1 is marked as not a VQ online book, and vq_13 is left out of the check as in the first
  // test, so no book qualifies.
  auto zs = onlineBook("zs_1", "追书", "site", "77");
  zs->setIsVQOnlineBook(false);
  shelve({zs, onlineBook("vq_13", "单号", "site", "5")});
  // With the store flag off, the shelf's seven-kind ad query must not be sent, even after the
  // online-config notification that would otherwise trigger it.
  base::UserDefaults::standard().setBool("vq_bOnAppStore", false);
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  foreground();
  base::NotificationCenter::defaultCenter().post("onlineConfigFinishedNoti");
  runUntilIdle();
  EXPECT_EQ(server.hits("/t/check_site_update/"), 0);
  for (const auto& hit : server.journalFor("/api/generalize"))
    EXPECT_NE(hit.param("type"), std::optional<std::string>("20,30,40,0,60,10,80"));
}

TEST_F(ShelfRefresh, TilesOpenByKindAndOnlyWebLinksReachTheWebPage) {
  std::vector<std::string> pages;
  HVZBookShelfVC::setWebPageFactory([&](const std::string& url, const std::string&) {
    pages.push_back(url);
    return std::make_shared<shelltest::Root>();
  });
  auto tile = [](int64_t type, const std::string& link) {
    auto t = std::make_shared<XRBook>();
    t->setExtType(0);
    t->setAdType(type);
    t->setBookName("广告");
    t->setBookPath(link);
    return t;
  };
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "tel:123", "", "http:"}) {
    shelf->openAdvertiseEntry(tile(40, link));
    shelf->openAdvertiseEntry(tile(20, link));
  }
  harness.advance(0.5);
  EXPECT_TRUE(pages.empty());
  EXPECT_FALSE(nav->presentedViewController());
  shelf->openAdvertiseEntry(tile(30, "https://ads.example.org/g"));
  harness.advance(0.5);
  EXPECT_FALSE(nav->presentedViewController());

  shelf->openAdvertiseEntry(tile(20, "HTTPS://ads.example.org/a"));
  harness.advance(0.5);
  EXPECT_EQ(pages, std::vector<std::string>{"HTTPS://ads.example.org/a"});
  ASSERT_TRUE(nav->presentedViewController());
  nav->dismissViewController(false);
  harness.advance(0.5);

  shelf->openAdvertiseEntry(tile(0, ""));
  harness.advance(0.5);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(presented);
  EXPECT_TRUE(std::dynamic_pointer_cast<AppCenterViewController>(presented->topViewController()));
  registerImplementations();
}

}  // namespace
