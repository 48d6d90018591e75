// The dynamic ad's turning cover as the reused shelf tiles hold it: a tile shown again for a book
// stops turning and keeps the book's cover, and a cover leaves no timer behind its owner. And what
// each tile's style makes of a book or a house-ad entry without its own picture.
#include <functional>

#include "Ads/DynamicAdCover.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "Drawer/CustomGridView.h"
#include "Drawer/XRBookItemView.h"
#include "Drawer/XRGridCell.h"
#include "Shelf/HZVBookShelfCollectionCell.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "Utilites/UIImageEx.h"
#include "base/RunLoop.h"
#include "src/Drawer/ShelfViewsTestSupport.h"
#include "ui/ImageView.h"

using namespace shelfviews;

namespace {

class DynamicCover : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // Two cached images, red and blue, and a book whose own cover is green.
    urls = {server.url("/dyn/r.png"), server.url("/dyn/b.png")};
    auto& cache = JWImageCacheManager::manager();
    cache.cacheImage(gfx::Image::withColor(gfx::Color::red(), {8, 8}, 1),
                     JWImageCacheManager::imageNameForURL(urls[0]));
    cache.cacheImage(gfx::Image::withColor(gfx::Color::blue(), {8, 8}, 1),
                     JWImageCacheManager::imageNameForURL(urls[1]));
    cache.cacheImage(gfx::Image::withColor(gfx::Color::green(), {8, 8}, 1), "green-cover");
    auto ad = std::make_shared<VQAdvertiseApp>();
    ad->setAdType(80);
    ad->setAppId("dyn");
    ad->setExtInfo1(base::Json(urls).dump());
    XRAdvertiseAppManage::shareManager().addAdvertiseApp(ad);
    greenBook = book("绿");
    greenBook->setBookThumb("green-cover");
  }
  static char colour(const std::shared_ptr<ui::ImageView>& view) {
    if (view->image().isEmpty()) return '-';
    const gfx::Color c = view->image().pixelColor(4, 4);
    return c.r > 0.5 ? 'r' : c.b > 0.5 ? 'b' : c.g > 0.5 ? 'g' : '?';
  }

  std::vector<std::string> urls;
  std::shared_ptr<XRBook> greenBook;
};

TEST_F(DynamicCover, AReusedTileStopsTurningAndKeepsTheBooksCover) {
  // Each reused tile kind: shows an entry after its reset, answers whether it turns, and its cover.
  struct Tile {
    const char* name;
    std::function<void(const std::shared_ptr<XRBook>&)> show;
    std::function<bool()> turning;
    std::shared_ptr<ui::ImageView> cover;
  };
  auto grid = CustomGridView::make<XRGridCell>(gfx::Rect(0, 0, 84, 150));
  auto cell = std::make_shared<HZVBookShelfCollectionCell>(gfx::Rect(0, 0, 100, 180));
  cell->contentView();
  cell->setUpSubviews();
  const std::vector<Tile> tiles = {
      {"grid cell",
       [&](const std::shared_ptr<XRBook>& b) {
         grid->reset();
         grid->layoutWithSize(XRGridCell::kNormalSize);
         grid->requestLayoutWithBook(b, std::nullopt);
       },
       [&] { return grid->isRotating(); }, grid->coverView()},
      {"shelf tab cell",
       [&](const std::shared_ptr<XRBook>& b) {
         cell->reset();
         cell->configModel(b, false);
       },
       [&] { return cell->isCycling(); }, cell->bookCover()},
  };
  for (const auto& tile : tiles) {
    SCOPED_TRACE(tile.name);
    tile.show(adTile(80, "动态"));
    EXPECT_TRUE(tile.turning());
    std::string seen;
    for (int i = 0; i < 3; ++i) {
      ui().advance(1.0);
      seen += colour(tile.cover);
    }
    EXPECT_EQ(seen, "rbr");
    tile.show(greenBook);
    EXPECT_FALSE(tile.turning());
    seen.clear();
    for (int i = 0; i < 3; ++i) {
      ui().advance(1.0);
      seen += colour(tile.cover);
    }
    EXPECT_EQ(seen, "ggg") << "no step of the ad reaches the book's cover";
  }
}

TEST_F(DynamicCover, StepsWithoutItsViewAndEndsWithItsOwner) {
  const size_t before = base::RunLoop::main().scheduledTimerCount();
  {
    auto view = std::make_shared<ui::ImageView>();
    DynamicAdCover cover;
    cover.start(view);
    EXPECT_EQ(base::RunLoop::main().scheduledTimerCount(), before + 1);
    ASSERT_TRUE(cover.urls());
    EXPECT_EQ(*cover.urls(), urls);
    EXPECT_EQ(colour(view), '-') << "nothing before the first step";
    ui().advance(1.0);
    EXPECT_EQ(colour(view), 'r');
    view.reset();
    ui().advance(1.0);
    EXPECT_TRUE(cover.isRunning()) << "a view gone is no reason to stop";
    EXPECT_EQ(cover.nextIndex(), 2);
    // Restarted, it goes on where it was.
    auto again = std::make_shared<ui::ImageView>();
    cover.start(again);
    cover.step();
    EXPECT_EQ(colour(again), 'r');
    EXPECT_EQ(cover.nextIndex(), 1);
    cover.reset();
    EXPECT_FALSE(cover.isRunning());
    EXPECT_FALSE(cover.urls());
    cover.start(again);
  }
  EXPECT_EQ(base::RunLoop::main().scheduledTimerCount(), before) << "its timer ends with it";
}

TEST_F(DynamicCover, EachTileKeepsItsOwnPlaceholders) {
  // A house-ad tile whose thumbnail is not cached, and the dynamic ad whose first image is.
  auto houseAd = adTile(30, "推荐");
  houseAd->setBookThumb(server.url("/thumbs/none.png"));
  // Books without a cover, one of each kind: TXT, EPUB, online, another file.
  auto online = book("在线");
  online->setBookPath("Library/Application Support/VQOnlineReadData/vq_9");
  online->setIsOnlineBook(true);
  auto other = book("其他");
  other->setBookPath("Documents/其他.pdf");
  const std::vector<std::shared_ptr<XRBook>> books = {book("文本"), book("电子书", 0, 1), online, other};
  struct Tile {
    const char* name;
    // Shows the entry; its cover view and whether a thumbnail download runs.
    std::function<std::pair<std::shared_ptr<ui::ImageView>, bool>(const std::shared_ptr<XRBook>&)> show;
    // A book's picture: its kind's ("txtCover" for TXT, "epubCover" for the others), or "txtCover".
    bool coverByKind;
    const char* houseAdCover;  // null: no picture
    bool fetches;
    char dynamicCover;
  };
  const std::vector<Tile> tiles = {
      {"drawer tile",
       [](const std::shared_ptr<XRBook>& b) {
         auto t = XRBookItemView::initWithSize({84, 150});
         t->requestLayoutWithBook(b);
         return std::pair{t->coverView(), t->imgRequest() != nullptr};
       },
       true, "txtCover", true, 'r'},
      {"drawer tile on a named shelf",
       [](const std::shared_ptr<XRBook>& b) {
         auto t = XRBookItemView::initWithSize({84, 150});
         t->requestLayoutOnNamedShelf(b);
         return std::pair{t->coverView(), t->imgRequest() != nullptr};
       },
       true, nullptr, false, '-'},
      {"grid cell",
       [](const std::shared_ptr<XRBook>& b) {
         auto c = CustomGridView::make<XRGridCell>(gfx::Rect(0, 0, 84, 150));
         c->reset();
         c->requestLayoutWithBook(b, std::nullopt);
         return std::pair{c->coverView(), false};
       },
       false, "txtCover", false, '-'},
      {"shelf tab cell",
       [](const std::shared_ptr<XRBook>& b) {
         auto c = std::make_shared<HZVBookShelfCollectionCell>(gfx::Rect(0, 0, 100, 180));
         c->contentView();
         c->setUpSubviews();
         c->reset();
         c->configModel(b, false);
         return std::pair{c->bookCover(), c->imgRequest() != nullptr};
       },
       true, "recommend_center", true, 'r'},
  };
  // Whether a cover view shows the bundle's picture of that name (null: no picture).
  auto shows = [](const std::shared_ptr<ui::ImageView>& view, const char* name) {
    if (!name) return view->image().isEmpty();
    return !view->image().isEmpty() && view->image().pngData() == UIImageEx::imageNamed(name).pngData();
  };
  for (const auto& tile : tiles) {
    SCOPED_TRACE(tile.name);
    for (const auto& b : books) {
      SCOPED_TRACE(b->bookName());
      const char* expected = tile.coverByKind && b->bookType() != 0 ? "epubCover" : "txtCover";
      EXPECT_TRUE(shows(tile.show(b).first, expected)) << expected;
    }
    const auto [cover, fetching] = tile.show(houseAd);
    EXPECT_TRUE(shows(cover, tile.houseAdCover));
    EXPECT_EQ(fetching, tile.fetches);
    EXPECT_EQ(colour(tile.show(adTile(80, "动态")).first), tile.dynamicCover)
        << "the grid cell picks its cover before the turn starts";
  }
}

}  // namespace
