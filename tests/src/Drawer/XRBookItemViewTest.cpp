// The drawer shelf's tiles: what each kind shows and where, the cover download with its
// retries, the dynamic ad's rotation and its timer's life, the download bar and its hook.
#include <tuple>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Store/Records/VQBookDetail.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "base/Files.h"
#include "src/Drawer/ShelfViewsTestSupport.h"
#include "ui/TableView.h"

using namespace shelfviews;
using gfx::Rect;

namespace {

class BookTile : public SizedTest {
 protected:
  // Builds an 84x150 tile at (20,40) in the window. The record, when given, is applied before the
  // frame is set. Layout then runs, so every frame a test reads is already final.
  std::shared_ptr<XRBookItemView> tile(const std::shared_ptr<XRBook>& record = nullptr) {
    auto t = XRBookItemView::initWithSize({84, 150});
    if (record) t->requestLayoutWithBook(record);
    t->setFrame({20, 40, 84, 150});
    ui().window()->addSubview(t);
    t->layoutIfNeeded();
    return t;
  }
  // Compares the PNG encodings. An empty left image always fails, so two blank covers never count
  // as a match.
  static bool samePixels(const gfx::Image& a, const gfx::Image& b) {
    return !a.isEmpty() && a.pngData() == b.pngData();
  }
  // A dynamic shelf ad with these image addresses.
  static void dynamicAd(const std::vector<std::string>& urls) {
    // Registers a type-80 ad whose extra info is the JSON array of the given addresses. The
    // dynamic-ad tests call this before building the tile that should rotate.
    auto ad = std::make_shared<VQAdvertiseApp>();
    ad->setAdType(80);
    ad->setAppId("dyn");
    base::Json list = urls;
    ad->setExtInfo1(list.dump());
    XRAdvertiseAppManage::shareManager().addAdvertiseApp(ad);
  }
};

// Shelf tile for a readable record: label text, the frames of each subview, cover fallback,
// edit-mode selection and the brief click overlay.
TEST_P(BookTile, BookTileShowsCoverNamePercentAndRibbonInItsFrames) {
  auto online = book("在线", 7.5);
  online->setIsOnlineBook(true);
  online->setBUpdated(true);
  auto t = tile(online);
  // A progress of 7.5 is shown with two decimals.
  EXPECT_EQ(t->percentLabel()->text(), "7.50%");
  EXPECT_EQ(t->bookNameLabel()->text(), "在线");
  EXPECT_TRUE(t->bOnline());
  EXPECT_FALSE(t->updatedView()->isHidden());
  EXPECT_EQ(t->coverView()->frame(), Rect(1, 2, 80, 118));
  EXPECT_EQ(t->bgView()->frame(), Rect(0, 0, 84, 124));
  // The ribbon starts 28.5 above the cover's bottom at 120, so it spans y 91.5 to 110 and x 22 to
  // 62.
  EXPECT_EQ(t->updatedView()->frame(), Rect(22, 120 - 28.5, 40, 18.5));
  EXPECT_EQ(t->progressView()->frame(), Rect(10, 88, 64, 22));
  EXPECT_EQ(t->bookNameLabel()->frame(), Rect(0, 124, 84, 14));
  EXPECT_EQ(t->percentLabel()->frame(), Rect(0, 138, 84, 12));
  EXPECT_TRUE(t->typeConerView()->isHidden());
  EXPECT_TRUE(t->titleLable()->isHidden());
  EXPECT_TRUE(samePixels(t->coverView()->image(), UIImageEx::imageNamed("txtCover"))) << "a TXT without a cover";
  auto img = ui().render();
  // Window point (62, 141) is tile point (42, 101), which falls inside the ribbon frame. The
  // colour is matched within a 0.1 tolerance.
  EXPECT_TRUE(near(at(img, 20 + 42, 40 + 120 - 19), 0xff6418, 0.1)) << "the orange ribbon over the cover";
  ui().screenshot("drawer-tile-book-" + sizeName());
  // Two full-progress records: the one built with a third argument of 1 shows the EPUB cover, the
  // other the TXT cover. Each extra tile is removed before the next one is added.
  for (const auto& [record, cover, percent] :
       {std::tuple{book("e", 100, 1), "epubCover", "100.00%"}, std::tuple{book("满", 100), "txtCover", "100.00%"}}) {
    auto other = tile(record);
    EXPECT_TRUE(samePixels(other->coverView()->image(), UIImageEx::imageNamed(cover))) << cover;
    EXPECT_EQ(other->percentLabel()->text(), percent);
    other->removeFromSuperview();
  }

  // Edit mode: the veil, and the check mark of a selected tile.
  t->setEditMode(true);
  EXPECT_FALSE(t->topEditView()->isHidden());
  t->doSelected();
  EXPECT_FALSE(t->selectedView()->isHidden());
  // The veil is at half opacity once the tile is selected.
  EXPECT_EQ(t->topEditView()->alpha(), 0.5);
  // The 32x32 check mark is centred horizontally: 26 + 16 = 42, half of 84.
  EXPECT_EQ(t->selectedView()->frame(), Rect(26, 59, 32, 32));
  t->setEditMode(false);
  EXPECT_TRUE(t->selectedView()->isHidden());
  EXPECT_FALSE(t->isSelected());
  // A click shows the dark overlay, which is hidden again once 0.6 seconds have passed.
  t->clicked();
  EXPECT_FALSE(t->clickBlackView()->isHidden());
  ui().advance(0.6);
  EXPECT_TRUE(t->clickBlackView()->isHidden());
}

TEST_P(BookTile, ServiceTilesShowBadgesTitlesAndPoints) {
  // Badge widths by count.
  for (long n : {9L, 10L}) {
    auto t = tile(adTile(0, "精品推荐"));
    t->setUpdateNum(n);
    t->layoutIfNeeded();
    const double w = n > 9 ? 32 : 24;
    EXPECT_EQ(t->newView()->frame(), Rect(84 - w / 2 - 4, -8, w, 24)) << n;
    EXPECT_EQ(t->titleLable()->frame(), Rect(2, 91, 80, 15));
  }
  // Notice titles: 6 characters keep bold 13, 7 switch to bold 9 and the taller frame.
  struct Case {
    std::string title;
    double size;
    Rect frame;
  };
  // The time label goes one point below the title: y 107 under the short title and y 109 under the
  // taller one.
  for (const Case& c :
       {Case{"六个字的标题", 13, Rect(2, 91, 80, 15)}, Case{"七个字的长标题", 9, Rect(2, 86, 80, 22)}}) {
    auto t = tile();
    t->setAdType(20);
    t->showTitle(c.title, std::string("2026-12-01"));
    t->layoutIfNeeded();
    EXPECT_EQ(t->titleLable()->font().pointSize(), c.size) << c.title;
    EXPECT_EQ(t->titleLable()->frame(), c.frame);
    EXPECT_EQ(t->timeLable()->frame(), Rect(0, c.frame.maxY() + 1, 84, 11));
    EXPECT_FALSE(t->timeLable()->isHidden());
  }
  // Points: only the points tile shows the balance.
  for (const std::string name : {"积分管理", "帮助"}) {
    auto t = tile();
    t->setBShowPoint(true);
    t->setCover(UIImageEx::imageNamed("help_center"), name, 0);
    EXPECT_EQ(t->percentLabel()->isHidden(), name != "积分管理") << name;
    EXPECT_EQ(t->percentLabel()->text().rfind("总积分:", 0), 0u);
  }
  // A help tile with an ad type of 40 and no date, captured for the screenshot set.
  auto help = tile();
  help->setAdType(40);
  help->showTitle(std::string("帮助"), std::nullopt);
  help->setCover(UIImageEx::imageNamed("help_center"), "帮助", 0);
  help->layoutIfNeeded();
  ui().screenshot("drawer-tile-help-" + sizeName());
}

// Cover download for an ad record: a failing address is tried four times in all, then the TXT
// cover is kept and the retry counter reset; a working address fills the cover and the shared
// cache; a one-character string starts nothing.
TEST_P(BookTile, CoverDownloadRetriesThreeTimesAndCachesAPicture) {
  auto failing = adTile(0, "推荐");
  failing->setBookThumb(server.url("/covers/broken.png"));
  server.setKnobs("/covers/broken.png", {.status = 500});
  auto t = tile(failing);
  // imgRequest is non-null only while a cover download is in flight. It must clear within 10
  // seconds.
  ASSERT_TRUE(t->imgRequest());
  ASSERT_TRUE(runUntil([&] { return !t->imgRequest(); }, 10));
  EXPECT_EQ(server.journalFor("/covers/broken.png").size(), 4u) << "the first try and three retries";
  EXPECT_EQ(t->retryCount(), 0);
  EXPECT_TRUE(samePixels(t->coverView()->image(), UIImageEx::imageNamed("txtCover")));

  // A 10x10 red PNG is served, so the centre pixel of the downloaded cover must be red.
  const gfx::Image red = gfx::Image::withColor(gfx::Color::red(), {10, 10}, 1);
  server.setBody("/covers/red.png", *red.pngData(), "image/png");
  auto fine = adTile(0, "推荐");
  fine->setBookThumb(server.url("/covers/red.png"));
  auto t2 = tile(fine);
  ASSERT_TRUE(runUntil([&] { return !t2->imgRequest(); }, 10));
  EXPECT_TRUE(near(t2->coverView()->image().pixelColor(5, 5), 0xff0000));
  // The cache is looked up by the name derived from the address, the same key the tile is expected
  // to store under.
  EXPECT_FALSE(JWImageCacheManager::manager()
                   .imageWithName(JWImageCacheManager::imageNameForURL(server.url("/covers/red.png")))
                   .isEmpty());
  // One character is no address.
  auto t3 = tile();
  t3->downOnlineCover("x");
  EXPECT_FALSE(t3->imgRequest());
}

// Addresses 0 and 2 are cached as red and blue, while address 1 is never cached.
TEST_P(BookTile, DynamicAdTurnsThroughCachedImagesOncePerSecond) {
  const std::vector<std::string> urls = {server.url("/dyn/0.png"), server.url("/dyn/1.png"), server.url("/dyn/2.png")};
  auto& cache = JWImageCacheManager::manager();
  cache.cacheImage(gfx::Image::withColor(gfx::Color::red(), {8, 8}, 1), JWImageCacheManager::imageNameForURL(urls[0]));
  cache.cacheImage(gfx::Image::withColor(gfx::Color::blue(), {8, 8}, 1), JWImageCacheManager::imageNameForURL(urls[2]));
  dynamicAd(urls);
  auto t = tile(adTile(80, "动态"));
  EXPECT_TRUE(t->isRotating());
  auto shown = [&] {
    const gfx::Color c = t->coverView()->image().pixelColor(4, 4);
    // Classifies the centre pixel as red, blue or neither, so that each step adds one letter.
    return c.r > 0.5 ? 'r' : c.b > 0.5 ? 'b' : '?';
  };
  EXPECT_EQ(shown(), 'r') << "the first image when cached";
  std::string seen;
  for (int i = 0; i < 5; ++i) {
    ui().advance(1.0);
    seen += shown();
  }
  EXPECT_EQ(seen, "rrbrr") << "1 is not cached: skipped but counted";
  // Turning on reading mode stops the rotation by the next one-second step. It is switched off
  // again so later tests start clean.
  JWBookShelfManagement::shareManager().setBReadingMode(true);
  ui().advance(1.0);
  EXPECT_FALSE(t->isRotating()) << "stops while a book is read";
  JWBookShelfManagement::shareManager().setBReadingMode(false);
}

// The timer count is read before any shelf exists. Every timer added afterwards has to belong to
// the shelf's tiles.
TEST_P(BookTile, ReloadingAShelfLeavesNoRotationTimersBehind) {
  dynamicAd({server.url("/dyn/a.png")});
  const size_t before = base::RunLoop::main().scheduledTimerCount();
  auto owner = std::make_shared<Owner>();
  owner->records = {book("一"), adTile(80, "动态"), book("二")};
  auto shelf = XRBookShelfView::initWithFrame({0, 0, W(), H()});
  shelf->setDelegate(owner);
  ui().window()->addSubview(shelf);
  // Half the reloads are laid out (the tiles join the grid and leave it again), half not.
  for (int i = 0; i < 100; ++i) {
    shelf->reloadData();
    if (i % 2) shelf->layoutIfNeeded();
  }
  // Index 1 of the first reload is the dynamic-ad tile. Dropping all but the last three tiles must
  // free it, so nothing else, including its timer, keeps it alive.
  std::weak_ptr<XRBookItemView> early = owner->tiles[1];
  owner->tiles.erase(owner->tiles.begin(), owner->tiles.end() - 3);
  EXPECT_TRUE(early.expired());
  ui().advance(1.1);
  // Exactly one timer is left, that of the ad tile from the final laid-out pass.
  EXPECT_EQ(base::RunLoop::main().scheduledTimerCount(), before + 1) << "only the tile on the grid turns";
  std::weak_ptr<XRBookItemView> last = owner->tiles.back();
  shelf->removeFromSuperview();
  shelf.reset();
  // Once the shelf and the tiles are released, the last tile expires. One more tick then brings
  // the count back to the baseline.
  owner->tiles.clear();
  EXPECT_TRUE(last.expired()) << "the timer does not keep its tile";
  ui().advance(1.1);
  EXPECT_EQ(base::RunLoop::main().scheduledTimerCount(), before);
}

// Download bar: with range support the bar tracks the request, without it the preset value stays,
// and a tile released mid-download leaves the request untouched.
TEST_P(BookTile, DownloadBarWaitsForRangeSupportAndItsHookNeverOutlivesTheTile) {
  // 200000 bytes in 20000-byte chunks spaced 0.02 s apart makes ten chunks.
  std::string body(200000, 'x');
  server.setBody("/files/big.txt", body, "application/octet-stream");
  server.setKnobs("/files/big.txt", {.chunkSize = 20000, .chunkDelay = 0.02});
  auto detail = std::make_shared<VQBookDetail>();
  detail->initWithDictionary({{"id", 42}, {"name", "山海杂记"}, {"format", "txt"}});
  const std::string dir = (home() / "tile-downloads").string();
  base::createDirectories(dir);
  // Each request saves into its own file in the test home directory and carries the book detail
  // the tile reads its name from. Progress is preset to 0.25, so any change to it shows a write.
  auto request = [&](const std::string& name, bool resumable) {
    auto r = net::HttpRequest::create(server.url("/files/big.txt"));
    r->setDownloadDestination(dir + "/" + name);
    r->setTemporaryFile(dir + "/" + name + ".download");
    r->setAllowsResume(resumable);
    r->userInfo()["book"] = detail;
    r->setProgressValue(0.25);
    return r;
  };
  // Range support known: the bar follows the bytes.
  auto known = request("a.txt", true);
  auto t = tile();
  t->setDownloadRequest(known);
  EXPECT_FALSE(t->progressView()->isHidden());
  EXPECT_EQ(t->progressView()->progress(), 0.25);
  EXPECT_EQ(t->bookNameLabel()->text(), "山海杂记");
  // The percent label reads zero even though the bar starts at the preset 0.25.
  EXPECT_EQ(t->percentLabel()->text(), "0.00%");
  ui().screenshot("drawer-tile-download-" + sizeName());
  known->start();
  ASSERT_TRUE(runUntil([&] { return known->state() == net::HttpRequest::State::Finished; }, 20));
  // A resumable request reports range support, and both the request and the bar reach 1.0.
  EXPECT_NE(known->isSupportResumeDownload(), 0);
  EXPECT_NEAR(known->progressValue(), 1.0, 1e-9);
  EXPECT_NEAR(t->progressView()->progress(), 1.0, 1e-9);

  // Unknown: the stored value stands.
  auto unknown = request("b.txt", false);
  auto t2 = tile();
  t2->setDownloadRequest(unknown);
  unknown->start();
  ASSERT_TRUE(runUntil([&] { return unknown->state() == net::HttpRequest::State::Finished; }, 20));
  // Without range support, the request and the bar both keep 0.25 through to the finish.
  EXPECT_EQ(unknown->isSupportResumeDownload(), 0);
  EXPECT_EQ(t2->progressView()->progress(), 0.25);
  EXPECT_EQ(unknown->progressValue(), 0.25);

  // A tile that goes before its download ends: the late reports reach nothing.
  auto late = request("c.txt", true);
  auto t3 = tile();
  t3->setDownloadRequest(late);
  late->start();
  t3->removeFromSuperview();
  // The weak pointer expiring confirms that the request does not own the tile.
  std::weak_ptr<XRBookItemView> gone = t3;
  t3.reset();
  ASSERT_TRUE(gone.expired());
  ASSERT_TRUE(runUntil([&] { return late->state() == net::HttpRequest::State::Finished; }, 20));
  EXPECT_EQ(late->progressValue(), 0.25) << "no hook wrote into the request after its tile went";
}

// A list row shows the title, the progress rounded to two decimals (33.333 gives 33.33%), and puts
// the progress label 5 points below the title.
TEST_P(BookTile, ListRowShowsNameAndPercent) {
  auto cell = std::make_shared<XRTBCell>(ui::TableViewCellStyle::Default, "row");
  cell->setFrame({0, 0, W(), 60});
  cell->requestWithBook(*book("列表", 33.333));
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->titleLabel()->text(), "列表");
  EXPECT_EQ(cell->progressLabel()->text(), "33.33%");
  EXPECT_EQ(cell->progressLabel()->frame().y(), cell->titleLabel()->frame().maxY() + 5);
}

// Runs every test once per screen in kScreens, named by the screen width.
INSTANTIATE_TEST_SUITE_P(Screens, BookTile, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

}  // namespace
