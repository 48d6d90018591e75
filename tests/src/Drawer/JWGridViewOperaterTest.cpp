// The grouped grid's data source over the grouped shelf model: the refusals around the dynamic
// house-ad tile, and deletion inside an open folder.
#include <gtest/gtest.h>

#include "Drawer/JWGridViewOperater.h"
#include "ReadCore/Library/XRIndexPath.h"
#include "ReadCore/Library/JWGridBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "base/Notifications.h"
#include "src/Drawer/DrawerTestSupport.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/testing/Harness.h"

namespace {

// adType -1 makes a plain book (ext type 1); any other value makes an ad tile with ext type 0.
std::shared_ptr<JWColumnItem> bookItem(const std::string& name, int64_t adType = -1) {
  XRBook book;
  book.setBookName(name);
  book.setBookPath("Documents/" + name + ".txt");
  book.setExtType(adType == -1 ? 1 : 0);
  book.setAdType(adType);
  return std::make_shared<JWColumnItem>(&book);
}

class GroupedShelf : public ui::testing::UITest {
 protected:
  // The grid and operater are released before the shared shelf manager is destroyed, so the next
  // test starts with an empty manager.
  void TearDown() override {
    grid.reset();
    operater.reset();
    JWGridBookManager::destory();
    UITest::TearDown();
  }
  // The grid sits 64 points below the top of the screen and is shortened by the same amount. The
  // operater is both its source and delegate and also holds the grid; the clock advances 0.1 s
  // after loading.
  void show(gfx::Size screen = {375, 667}) {
    operater = std::make_shared<JWGridViewOperater>();
    grid = CustomGridView::make<CustomGridView>(gfx::Rect{0, 64, screen.width, screen.height - 64});
    grid->setIsVerticalScroll(true);
    grid->setDataSource(operater);
    grid->setDelegate(operater);
    operater->setJwGridView(grid);
    auto root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(*ui().window(), root);
    root->view()->addSubview(grid);
    grid->reloadData();
    ui().advance(0.1);
  }
  std::shared_ptr<JWGridViewOperater> operater;
  std::shared_ptr<CustomGridView> grid;
};

// Ad type 80 sits in slot 0 and two plain books follow it.
TEST_F(GroupedShelf, TheDynamicAdTileCanBeNeitherLiftedNorMovedNorGrouped) {
  auto& model = JWGridBookManager::shareManager();
  model.addColumnItem(bookItem("动态", 80));
  model.addColumnItem(bookItem("甲"));
  model.addColumnItem(bookItem("乙"));
  show();
  // Refusing the ad tile also raises an alert with the reason; it is dismissed so the next check
  // can show that a plain book raises none.
  EXPECT_FALSE(operater->feedsViewCanLongPressCellAtIndex(*grid, 0));
  ASSERT_TRUE(ui::AlertView::front());
  EXPECT_EQ(ui::AlertView::front()->message(), "广告位不能长按");
  ui::AlertView::front()->dismissWithClickedButtonIndex(0, false);
  EXPECT_TRUE(operater->feedsViewCanLongPressCellAtIndex(*grid, 1));
  EXPECT_FALSE(ui::AlertView::front());
  // A plain book may not be moved onto the ad's slot, and the ad may not be grouped, while two
  // plain books may.
  EXPECT_FALSE(operater->feedsViewCanMoveCellFromIndexToIndex(*grid, 1, 0));
  EXPECT_FALSE(operater->feedsViewCanGroupCellFromIndexToIndex(*grid, 0, 2));
  EXPECT_TRUE(operater->feedsViewCanGroupCellFromIndexToIndex(*grid, 1, 2));
}

// Three covers a row on the pad, the outer ones 14 points in from the shelf's edges.
TEST_F(GroupedShelf, PadRowKeepsItsPaddingOnBothSides) {
  // The pad size is set before show() builds the grid and is restored at the end, as the manager's
  // layout follows the current screen.
  ui::useScreenSize(768, 1024, 2);
  auto& model = JWGridBookManager::shareManager();
  for (const char* name : {"甲", "乙", "丙"}) model.addColumnItem(bookItem(name));
  show({768, 1024});
  ASSERT_TRUE(grid->cellAtIndex(0) && grid->cellAtIndex(2));
  const gfx::Rect first = grid->cellAtIndex(0)->frame(), third = grid->cellAtIndex(2)->frame();
  EXPECT_EQ(first.x(), 14);
  // 14 points in on each side: the third tile's right edge sits at 768 - 14 = 754.
  EXPECT_EQ(third.maxX(), 768 - 14);
  EXPECT_EQ(first.width(), 84);
  ui::useScreenSize(375, 667, 2);
}

// Deleting members one at a time from an open folder: the first deletion leaves the folder open,
// and the second closes it and removes it from the shelf.
TEST_F(GroupedShelf, DeletingEveryMemberOfTheOpenFolderClosesIt) {
  auto& model = JWGridBookManager::shareManager();
  auto folder = bookItem("甲");
  folder->setBGroup(true);
  folder->addGroupItem(bookItem("乙"));
  folder->setGroupName("收藏");
  model.addColumnItem(folder);
  model.addColumnItem(bookItem("丙"));
  // After one addGroupItem the folder already counts two members.
  ASSERT_EQ(model.itemAtIndex(0)->groupItems().size(), 2u);
  show();
  int exits = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver("exitShelfEditModeNotification", nullptr,
                                                                     [&](const base::Notification&) { ++exits; });

  // Opened without animation, then 1 s on the clock so the operater records slot 0 as its open
  // folder.
  grid->groupOpenAtIndex(0, false);
  ui().advance(1.0);
  ASSERT_EQ(operater->curGroupIndex(), 0);
  // One member selected: the folder stays open with the other.
  model.updateColumnSelected(true, *XRIndexPath::indexByGroupIndex(0, 0));
  operater->doDelete();
  ASSERT_TRUE(ui::AlertView::front());
  // Button 1 confirms the deletion; each confirmed deletion posts one exit-edit-mode notice.
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  ui().advance(1.0);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(model.itemAtIndex(0)->groupItems().size(), 1u);
  EXPECT_EQ(operater->curGroupIndex(), 0);

  // The last one: the emptied folder closes.
  model.updateColumnSelected(true, *XRIndexPath::indexByGroupIndex(0, 0));
  operater->doDelete();
  ui::AlertView::front()->dismissWithClickedButtonIndex(1, false);
  ui().advance(1.5);
  EXPECT_EQ(exits, 2);
  // -1 and kNotFound both mean no folder is open. Only 丙 remains on the shelf, since the emptied
  // folder is gone.
  EXPECT_EQ(operater->curGroupIndex(), -1);
  EXPECT_EQ(grid->groupOpenIndex(), CustomGridView::kNotFound);
  EXPECT_EQ(model.itemCount(), 1);
}

}  // namespace
