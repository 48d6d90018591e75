// The shelf tab driven by touches: what a tap on each kind of entry opens, delete mode and
// the alert, and the continue-reading header.
#include <gtest/gtest.h>

#include "OnlineSources/OLBookSwapManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Store/HVZBookStoreSearchVC.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "ui/AlertView.h"
#include "src/Shelf/ShelfTestSupport.h"

namespace {

using shelftest::localBook;
using shelftest::onlineBook;

// Fixture that adds a helper for reaching book cells by item.
class ShelfTab : public shelftest::ShelfTest {
 protected:
  // Returns the grid's cell for the item in section 0, cast to the book-cell type. The result is
  // null for the add tile or for a cell that is not showing.
  static std::shared_ptr<HZVBookShelfCollectionCell> cellAt(HVZBookShelfVC& shelf, int item) {
    return std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(
        shelf.shelfView()->shelfCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  }
};

// These are the three phone widths that every screen-dependent test loops over.
const std::vector<gfx::Size> kScreens = {{320, 568}, {375, 667}, {414, 736}};

TEST_F(ShelfTab, TapsOpenTheReaderThePickerOrNothing) {
  for (const auto& size : kScreens) {
    SCOPED_TRACE(size.width);
    // The library is shared, so each pass empties it before the same four entries are shelved
    // again.
    JWBookManager::manager().deleteAllBook();
    auto withSource = onlineBook("vq_12", "灯下", "site", "501");
    // The badge is set so the test can see that opening the book clears it.
    withSource->setBUpdated(true);
    // vq_13 has a site id but no source name, and vq_14 has the reverse. `picked` records picker
    // requests and `opened` records books sent to the reader.
    shelve({withSource, onlineBook("vq_13", "无源", "", "601"), onlineBook("vq_14", "无号", "site", ""),
            localBook("本地", "Documents/a.txt")});
    ui::testing::Harness harness(size, 2);
    auto shelf = showShelf(harness);

    // A source name without its id, or the reverse: the picker.
    harness.tap(*cellAt(*shelf, 1)->bookCover());
    harness.tap(*cellAt(*shelf, 2)->bookCover());
    EXPECT_EQ(shelf->picked, (std::vector<std::string>{"vq_13", "vq_14"}));
    // A local file: nothing at all.
    harness.tap(*cellAt(*shelf, 3)->bookCover());
    // A local file opens nothing and asks for no picker, so picked still holds two.
    EXPECT_TRUE(shelf->opened.empty());
    EXPECT_EQ(shelf->picked.size(), 2u);

    // A book with a source: the reading screen.
    harness.tap(*cellAt(*shelf, 0)->bookCover());
    EXPECT_EQ(shelf->opened, std::vector<std::string>{"vq_12"});
    EXPECT_TRUE(shelf->navController()->presentedViewController());
    // Opening clears the update badge in the library and records the book as read last.
    EXPECT_FALSE(JWBookManager::manager().bookAtIndex(0)->bUpdated());
    ASSERT_TRUE(JWBookManager::manager().getLatestReadBook());
    EXPECT_EQ(JWBookManager::manager().getLatestReadBook()->bookId(), "vq_12");
    EXPECT_TRUE(JWBookShelfManagement::shareManager().bReadingMode());
    // The exit notification turns reading mode off again, so the next pass starts outside it.
    base::NotificationCenter::defaultCenter().post("exitReadingNotification");
    EXPECT_FALSE(JWBookShelfManagement::shareManager().bReadingMode());
    shelf->navController()->dismissViewController(false);
    // Stopping the opening animation and advancing past the reload delay settles the shelf before
    // the next pass empties the library.
    JWAnimationView::stopAnimation();
    harness.advance(1.1);  // the delayed reload
  }
}

TEST_F(ShelfTab, AddTileAsksForTheStoreOutsideDeleteMode) {
  shelve({localBook("本地", "Documents/a.txt")});
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  int asked = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver("gotoBookStore", nullptr,
                                                                     [&](const base::Notification&) { ++asked; });
  // With one book at item 0, the add tile sits at item 1 because it always comes last.
  auto add = std::dynamic_pointer_cast<HZVBookShelfAddCollectionCell>(
      shelf->shelfView()->shelfCollectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  ASSERT_TRUE(add);
  harness.tap(*add->addImgView());
  EXPECT_EQ(asked, 1);
  // A long press needs a window point, so the cover's centre is converted from the cell's content
  // view.
  harness.longPress(harness.window()->convertPointFrom(cellAt(*shelf, 0)->bookCover()->center(),
                                                       cellAt(*shelf, 0)->contentView().get()));
  ASSERT_TRUE(shelf->isDeleteMode());
  harness.tap(*add->addImgView());
  EXPECT_EQ(asked, 1);  // only leaves delete mode
  EXPECT_FALSE(shelf->isDeleteMode());
  // The book's long press (switched off in delete mode while it was held) works again.
  harness.longPress(harness.window()->convertPointFrom(cellAt(*shelf, 0)->bookCover()->center(),
                                                       cellAt(*shelf, 0)->contentView().get()));
  EXPECT_TRUE(shelf->isDeleteMode());
}

TEST_F(ShelfTab, DeleteModeRemovesTheEntryWithEveryTraceOfIt) {
  auto doomed = onlineBook("vq_12", "灯下", "site", "501");
  auto kept = onlineBook("vq_20", "留下", "site", "502");
  auto local = localBook("本地", "Documents/a.txt");
  shelve({doomed, kept, local});
  auto& library = JWBookManager::manager();
  // The doomed book is in the recent list twice over (by id, and a stale entry by path) and
  // not first; it also has a caching job.
  auto stale = localBook("灯下旧", doomed->bookPath());
  library.addLatestReadBook(*stale);
  library.addLatestReadBook(*doomed);
  library.addLatestReadBook(*local);
  // The caching job is put on bookAtIndex(0), the doomed book, so the test can check that deletion
  // removes it.
  ASSERT_TRUE(OLBookSwapManager::manager().addSwapBook(library.bookAtIndex(0), 0, 0));

  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  auto center = [&](int item) {
    auto cell = cellAt(*shelf, item);
    return harness.window()->convertPointFrom(cell->bookCover()->center(), cell->contentView().get());
  };
  harness.longPress(center(0));
  ASSERT_TRUE(shelf->isDeleteMode());
  // Every cell shows its delete badge, and the shelf view's tap gesture is enabled so that a tap
  // can end delete mode.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(cellAt(*shelf, i)->deleteImageView()->isHidden()) << i;
  EXPECT_TRUE(shelf->shelfView()->tapGesture()->isEnabled());

  // Tapping the delete area raises the confirm alert. Button 0 cancels and button 1 confirms.
  harness.tap(*cellAt(*shelf, 0)->deleteView());
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_EQ(alert->message(), "您确定要把该书移除书架吗？");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
  alert->dismissWithClickedButtonIndex(0, false);  // cancel keeps it
  EXPECT_EQ(library.bookCount(), 3);
  EXPECT_TRUE(shelf->opened.empty());

  harness.tap(*cellAt(*shelf, 0)->deleteView());
  ASSERT_TRUE(ui::AlertView::front());
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  // Confirming removes vq_12, so vq_20 moves to the front. The book's swap status is gone, and
  // both of its recent entries, by id and by path, are dropped.
  ASSERT_EQ(library.bookCount(), 2);
  EXPECT_EQ(library.bookAtIndex(0)->bookId(), "vq_20");
  EXPECT_EQ(OLBookSwapManager::manager().swapStatusWithBookId("vq_12"), nullptr);
  auto recent = library.latestReadBooks();
  ASSERT_EQ(recent.size(), 1u);  // only the local book is left
  EXPECT_EQ(recent[0]->bookPath(), "Documents/a.txt");

  // Delete mode survives; the next tap on a cell only ends it.
  EXPECT_TRUE(shelf->isDeleteMode());
  // The first tap only ends delete mode and disables the shelf's tap gesture. The second tap opens
  // vq_20, which is now item 0.
  harness.tap(center(0));
  EXPECT_FALSE(shelf->isDeleteMode());
  EXPECT_TRUE(shelf->opened.empty());
  EXPECT_FALSE(shelf->shelfView()->tapGesture()->isEnabled());
  harness.tap(center(0));
  EXPECT_EQ(shelf->opened, std::vector<std::string>{"vq_20"});
}

TEST_F(ShelfTab, HeaderShowsTheLatestBookAndContinuesItWithoutTouchingTheBadge) {
  auto book = onlineBook("vq_12", "灯下", "site", "501");
  book->setBookAuthor("作者甲");
  book->setUpdateTime("2026-12-01");
  // Progress is a percentage: 100 shows as 100.00%, so 0.004 shows as 0.00% and leaves the bar at
  // 0.
  book->setProgress(0.004);
  book->setBUpdated(true);
  shelve({book});
  for (const auto& size : kScreens) {
    SCOPED_TRACE(size.width);
    // Each pass takes the book off the recent list so that the header starts empty.
    JWBookManager::manager().deleteLatestReadBooksOf(*book);
    ui::testing::Harness harness(size, 2);
    auto shelf = showShelf(harness);
    auto header = shelf->headerView();
    ASSERT_TRUE(header);
    // The header is 209 points tall at a width of 375 and scales with the width: 320 gives about
    // 178.35 and 414 about 230.74.
    EXPECT_EQ(header->frame().height(), size.width * 209 / 375);
    EXPECT_FALSE(header->lastReadLabel()->isHidden());
    EXPECT_EQ(header->lastReadLabel()->text(), "最近阅读");
    EXPECT_TRUE(header->bookCoverView()->isHidden());
    EXPECT_TRUE(header->readBtn()->isHidden());
    EXPECT_FALSE(header->searchBtn()->isHidden());
    harness.screenshot("shelf-header-empty-" + std::to_string(int(size.width)));

    // Adding the book to the recent list and reloading switches the header into its book state.
    JWBookManager::manager().addLatestReadBook(*book);
    shelf->doReloadShelf();
    harness.window()->layoutIfNeeded();
    header = shelf->headerView();
    EXPECT_TRUE(header->lastReadLabel()->isHidden());
    EXPECT_EQ(header->bookNameLabel()->text(), "灯下");
    EXPECT_EQ(header->authorLabel()->text(), "作者甲");
    EXPECT_EQ(header->updateLabel()->text(), "更新时间2026-12-01");
    EXPECT_EQ(header->stateLabel()->text(), "连载中");
    EXPECT_EQ(header->alreadyReadLabel()->text(), "已读0.00%");
    EXPECT_EQ(header->alreadyReadProgress()->progress(), 0);
    const double h = size.width * 209 / 375;
    // Frames are placed from the header's bottom h. At 375 wide, h is 209, so the cover is (15,
    // 59, 100, 135) and the read button is (275, 169, 85, 25).
    EXPECT_EQ(header->bookCoverView()->frame(), gfx::Rect(15, h - 150, 100, 135));
    EXPECT_EQ(header->readBtn()->frame(), gfx::Rect(size.width - 100, h - 40, 85, 25));
    EXPECT_EQ(header->alreadyReadProgress()->frame(), gfx::Rect(130, h - 17, size.width - 245, 2));
    EXPECT_EQ(header->bookNameLabel()->frame(), gfx::Rect(130, h - 132, size.width - 145, 15));
    harness.screenshot("shelf-header-book-" + std::to_string(int(size.width)));

    // The read button continues the book but leaves its badge set, unlike a tap on its cell.
    harness.tap(*header->readBtn());
    EXPECT_EQ(shelf->opened, std::vector<std::string>{"vq_12"});
    EXPECT_TRUE(JWBookManager::manager().bookAtIndex(0)->bUpdated());  // the badge stays
    base::NotificationCenter::defaultCenter().post("exitReadingNotification");
  }
}

TEST_F(ShelfTab, HeaderStatesAndPull) {
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  auto header = shelf->headerView();
  ASSERT_TRUE(header);
  // The cover's place does nothing in the empty state.
  harness.tap(gfx::Point(65, 126));
  EXPECT_TRUE(shelf->opened.empty());

  auto finished = onlineBook("vq_30", "完本", "site", "503");
  finished->setBFull(true);
  finished->setProgress(100);
  // bFull selects the finished state. Progress 100 fills the bar to 1, so the bar shows progress
  // divided by 100.
  header->configModel(finished);
  EXPECT_EQ(header->stateLabel()->text(), "已完结");
  EXPECT_EQ(header->alreadyReadLabel()->text(), "已读100.00%");
  EXPECT_DOUBLE_EQ(header->alreadyReadProgress()->progress(), 1);
  finished->setProgress(12.5);
  header->configModel(finished);
  EXPECT_EQ(header->alreadyReadLabel()->text(), "已读12.50%");

  auto grid = shelf->shelfView()->shelfCollectionView();
  // A 50-point pull grows the back image by the pull distance and keeps it centred. The header's
  // 375 by 209 becomes 425 by 259 at x -25, y -50.
  grid->setContentOffset({0, -50});
  EXPECT_EQ(header->backImageView()->frame(), gfx::Rect(-25, -50, 425, 259));
  grid->setContentOffset({0, 0});
  // At rest, the back image fills the header exactly.
  EXPECT_EQ(header->backImageView()->frame(), header->bounds());

  // The search button pushes the store's search page, in delete mode too.
  harness.tap(*header->searchBtn());
  harness.advance(0.5);
  EXPECT_TRUE(std::dynamic_pointer_cast<HVZBookStoreSearchVC>(nav->topViewController()));
}

}  // namespace
