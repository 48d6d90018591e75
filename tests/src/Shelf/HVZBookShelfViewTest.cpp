// The shelf grid at the three phone widths: item sizes and spacing, the add tile last, the
// cells' covers, names, ribbons, delete buttons and badges.
#include <gtest/gtest.h>

#include "Ads/XRAdvertiseAppManage.h"
#include "Shelf/HZVBookShelfAddCollectionCell.h"
#include "Utilites/Widgets/XRNewView.h"
#include "src/Shelf/ShelfTestSupport.h"

namespace {

using shelftest::localBook;
using shelftest::onlineBook;

// Fixture with no additions beyond the shared shelf setup.
class ShelfGrid : public shelftest::ShelfTest {};

// Expected layout for one phone: its size and scale, the grid item size, and the horizontal gap
// between items.
struct Screen {
  const char* name;
  gfx::Size size;
  double scale;
  gfx::Size item;
  double spacing;
};
// Each row fills its width with a 15 inset, three items, two gaps and a 5 margin. At 375 that is
// 15 + 3×110 + 2×12.5 + 5 = 375, and at 320 it is 15 + 288 + 12 + 5 = 320.
const std::vector<Screen> kShelfViewScreens = {
    {"320x568", {320, 568}, 2, {96, 151}, 6},
    {"375x667", {375, 667}, 2, {110, 170}, 12.5},
    {"414x736", {414, 736}, 3, {121, 185}, 15.5},
};

TEST_F(ShelfGrid, ItemsFollowTheScreenWidthAndTheAddTileComesLast) {
  for (const auto& s : kShelfViewScreens) {
    SCOPED_TRACE(s.name);
    JWBookManager::manager().deleteAllBook();
    auto updated = onlineBook("vq_12", "灯下", "site", "501");
    updated->setBUpdated(true);
    shelve({updated, onlineBook("vq_13", "无源", "", ""), localBook("本地", "Documents/a.txt"),
            localBook("图册", "Documents/b.epub")});
    ui::testing::Harness harness(s.size, s.scale);
    auto shelf = showShelf(harness);
    auto grid = shelf->shelfView()->shelfCollectionView();
    // The grid spans the full width and leaves 49 points free at the bottom.
    EXPECT_EQ(grid->frame(), gfx::Rect(0, 0, s.size.width, s.size.height - 49));
    // That is four entries plus the add tile.
    ASSERT_EQ(grid->numberOfItemsInSection(0), 5);

    const double header = s.size.width * 209 / 375;
    EXPECT_EQ(grid->frameForSupplementaryElement(ui::kCollectionElementKindSectionHeader, 0),
              gfx::Rect(0, 0, s.size.width, header));
    const gfx::Rect first = grid->frameForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    EXPECT_EQ(first, gfx::Rect({15, header + 5}, s.item));
    const gfx::Rect second = grid->frameForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    EXPECT_DOUBLE_EQ(second.x(), 15 + s.item.width + s.spacing);
    const gfx::Rect third = grid->frameForItemAtIndexPath(ui::IndexPath::forItem(2, 0));
    EXPECT_DOUBLE_EQ(third.maxX(), s.size.width - 5);  // three to a row
    const gfx::Rect fourth = grid->frameForItemAtIndexPath(ui::IndexPath::forItem(3, 0));
    // The fourth item wraps to the second row at the left inset, with no vertical gap between
    // rows.
    EXPECT_EQ(fourth.origin, gfx::Point(15, header + 5 + s.item.height));

    auto add = std::dynamic_pointer_cast<HZVBookShelfAddCollectionCell>(
        grid->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 0)));
    ASSERT_TRUE(add);
    // The add image uses the same frame as a book cover: 10 points down, 10 narrower and 35
    // shorter than the item.
    EXPECT_EQ(add->addImgView()->frame(), gfx::Rect(0, 10, s.item.width - 10, s.item.height - 35));

    auto cell = std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(
        grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(cell);
    // The cover takes the item height less 35. The name label sits 20 below the cover's height and
    // is 15 tall.
    const double cw = s.item.width, ch = s.item.height - 35;
    EXPECT_EQ(cell->bookCover()->frame(), gfx::Rect(0, 10, cw - 10, ch));
    EXPECT_EQ(cell->bookNameLabel()->frame(), gfx::Rect(0, ch + 20, cw - 10, 15));
    // The delete touch area is 44 by 44 at the top right, while the visible delete badge is 20 by
    // 20 in the same corner.
    EXPECT_EQ(cell->deleteView()->frame(), gfx::Rect(cw - 44, 0, 44, 44));
    EXPECT_EQ(cell->deleteImageView()->frame(), gfx::Rect(cw - 20, 0, 20, 20));
    EXPECT_EQ(cell->updateImageView()->frame(), gfx::Rect(cw - 40, 10, 20, 48));
    EXPECT_EQ(cell->bookNameLabel()->text(), "灯下");
    // The ribbon shows exactly for the entry with new chapters.
    EXPECT_FALSE(cell->updateImageView()->isHidden());
    EXPECT_EQ(cell->updateLabel()->text(), "更新");
    for (int i = 1; i < 4; ++i) {
      auto other = std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(
          grid->cellForItemAtIndexPath(ui::IndexPath::forItem(i, 0)));
      ASSERT_TRUE(other);
      EXPECT_TRUE(other->updateImageView()->isHidden()) << i;
      EXPECT_TRUE(other->deleteImageView()->isHidden()) << i;
    }
    harness.screenshot(std::string("shelf-grid-") + s.name);
  }
}

TEST_F(ShelfGrid, EmptyLibraryShowsOnlyTheAddTile) {
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  auto grid = shelf->shelfView()->shelfCollectionView();
  ASSERT_EQ(grid->numberOfItemsInSection(0), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<HZVBookShelfAddCollectionCell>(
      grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))));
}

TEST_F(ShelfGrid, SoftwareCentreBadgeCountsUnclickedAdsAndWidensPastNine) {
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  auto grid = shelf->shelfView()->shelfCollectionView();
  auto cell = std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(
      grid->dequeueReusableCellWithReuseIdentifier(HVZBookShelfView::kCellIdentifier, ui::IndexPath::forItem(0, 0)));
  ASSERT_TRUE(cell);
  // extType 0 with adType 0 is the software-centre tile, the only kind given a badge here.
  auto centre = std::make_shared<XRBook>();
  centre->setExtType(0);
  centre->setAdType(0);
  centre->setBookName("精品");
  // No ads of the slot: no badge.
  cell->reset();
  cell->configModel(centre, false);
  cell->layoutIfNeeded();
  EXPECT_TRUE(cell->newView()->isHidden());
  for (long n : {3L, 12L}) {
    SCOPED_TRACE(n);
    cell->reset();
    cell->configModel(centre, false);
    cell->setUpdateNum(n);
    cell->layoutIfNeeded();
    ASSERT_FALSE(cell->newView()->isHidden());
    // The badge is 24 wide for one digit and 32 past nine, centred on the cover's right edge and
    // 12 above its top. At 375 wide with n = 12 this gives (84, -2, 32, 24).
    const double w = n > 9 ? 32 : 24;
    const gfx::Rect cover = cell->bookCover()->frame();
    EXPECT_EQ(cell->newView()->frame(), gfx::Rect(cover.width() - w / 2, cover.y() - 12, w, 24));
  }
  // A plain book never places a badge.
  cell->reset();
  // The second argument true is delete mode: the badge stays hidden, the delete image shows, the
  // long press is off and the tap is on.
  cell->configModel(localBook("本地", "Documents/a.txt"), true);
  EXPECT_TRUE(cell->newView()->isHidden());
  EXPECT_FALSE(cell->deleteImageView()->isHidden());
  EXPECT_FALSE(cell->longGesture()->isEnabled());
  EXPECT_TRUE(cell->tapGesture()->isEnabled());
}

}  // namespace
