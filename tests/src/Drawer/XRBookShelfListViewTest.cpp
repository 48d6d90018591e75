// The shelf list panel over the shelf-list manager: the rows in browsing and editing, adding
// (flag 11 for the first user shelf), renaming, refusing an empty name, deleting through the
// owner, the greyed fixed shelves, and the fades in and out.
#include <stdexcept>

#include "Drawer/XRBookShelfListView.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "src/Drawer/ShelfViewsTestSupport.h"

using namespace shelfviews;

namespace {

// Records every delegate callback in order as a string, so a test can compare the whole log or
// just its last entry.
class PanelOwner : public XRBookShelfListViewDelegate {
 public:
  std::vector<std::string> log;
  void xrBookShelfListViewDidAppear(XRBookShelfListView&) override { log.push_back("appear"); }
  void xrBookShelfListViewDidDisAppear(XRBookShelfListView&) override { log.push_back("disappear"); }
  void xrBookShelfListViewShelfSelected(XRBookShelfListView&, const VQBookShelfItem& s) override {
    log.push_back("select " + s.shelfName());
  }
  void xrBookShelfListViewShelfRemoved(XRBookShelfListView&, const VQBookShelfItem& s) override {
    log.push_back("remove " + std::to_string(s.shelfFlag()));
  }
};

class ShelfList : public SizedTest {
 protected:
  void SetUp() override {
    SizedTest::SetUp();
    // Discards the shared manager so shareManager builds it anew; the tests then count on three
    // fixed shelves and nothing else.
    JWBookShelfManagement::destroy();
    owner = std::make_shared<PanelOwner>();
    host = std::make_shared<ui::View>(gfx::Rect(0, 0, W(), H()));
    host->setBackgroundColor(gfx::Color::white());
    ui().window()->addSubview(host);
  }
  void TearDown() override {
    panel.reset();
    SizedTest::TearDown();
    // Discards the manager again after the base teardown, so its state does not reach the next
    // test.
    JWBookShelfManagement::destroy();
  }
  void show() {
    panel = XRBookShelfListView::initWithFrame(host->bounds());
    panel->setDelegate(owner);
    panel->showInView(host);
    // Gives the appear fade 0.4 s to finish, then lays out so frames are final before any
    // assertion reads them.
    ui().advance(0.4);
    panel->layoutIfNeeded();
  }
  // The cell of a row, scrolled into the 160-point list first; a test stops when it is missing.
  std::shared_ptr<XRAddShelfItemCell> row(int i) {
    auto table = panel->itemTable();
    // Scrolls the row into view first, because a row outside the visible list has no cell.
    table->scrollToRowAtIndexPath({0, i}, ui::TableViewScrollPosition::None, false);
    table->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<XRAddShelfItemCell>(table->cellForRowAtIndexPath({0, i}));
    if (!cell) throw std::runtime_error("no cell for row " + std::to_string(i));
    return cell;
  }
  auto& shelves() { return JWBookShelfManagement::shareManager(); }
  std::shared_ptr<PanelOwner> owner;
  std::shared_ptr<ui::View> host;
  std::shared_ptr<XRBookShelfListView> panel;
};

TEST_P(ShelfList, FixedShelvesListAnAddRowAndGreyInEditing) {
  show();
  EXPECT_EQ(owner->log, std::vector<std::string>{"appear"});
  // The list shows its four rows whole; the edit button lies below the last, its rounded ends
  // kept by its caps.
  EXPECT_EQ(panel->itemTable()->frame(), gfx::Rect(0, 0, W(), 176));
  EXPECT_EQ(panel->backView()->frame(), gfx::Rect(0, 0, W(), 226));
  EXPECT_EQ(panel->editBtn()->frame(), gfx::Rect(60, 179, W() - 120, 44));
  const auto back = panel->editBtn()->backgroundImageForState(ui::ControlStateNormal);
  EXPECT_TRUE(back.isResizable());
  EXPECT_EQ(back.capInsets(), gfx::EdgeInsets(6, 6, 6, 6));
  // Three fixed shelves plus the add row.
  ASSERT_EQ(panel->itemTable()->numberOfRowsInSection(0), 4);
  auto last = row(3);
  EXPECT_EQ(panel->itemTable()->contentOffset().y, 0) << "no row needs scrolling to";
  EXPECT_LE(last->convertRectTo(last->bounds(), panel.get()).maxY(), panel->editBtn()->frame().y());
  EXPECT_EQ(row(3)->nameLabel()->text(), "添加书架");
  EXPECT_FALSE(row(3)->imgView()->isHidden());
  EXPECT_EQ(row(0)->nameLabel()->text(), shelves().getShelfItemAtIndex(0)->shelfName());
  ui().screenshot("drawer-shelf-list-" + sizeName());
  ui().tap(*panel->editBtn());
  // Editing drops the add row, leaving the three fixed shelves.
  ASSERT_EQ(panel->itemTable()->numberOfRowsInSection(0), 3);
  EXPECT_EQ(panel->editBtn()->currentTitle(), "完成");
  panel->layoutIfNeeded();
  EXPECT_EQ(panel->itemTable()->frame(), gfx::Rect(0, 0, W(), 160)) << "three rows take the least height";
  // The button follows the shorter list: 160 + 3 = 163.
  EXPECT_EQ(panel->editBtn()->frame(), gfx::Rect(60, 163, W() - 120, 44));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(row(i)->nameLabel()->isEnabled()) << i;
    EXPECT_FALSE(panel->tableViewCanEditRowAtIndexPath(*panel->itemTable(), {0, i}));
    EXPECT_TRUE(row(i)->topBtn()->isHidden()) << "fixed shelves never rename";
  }
  // A committed deletion of a fixed shelf is ignored.
  panel->tableViewCommitEditingStyleForRowAtIndexPath(*panel->itemTable(), ui::TableViewCellEditingStyle::Delete,
                                                      {0, 1});
  // Only "appear" is in the log: the owner heard of no removal.
  EXPECT_EQ(owner->log.size(), 1u);
  // Selecting in edit mode does nothing.
  ui().tap(row(0)->frame().center());
  EXPECT_EQ(owner->log.size(), 1u);
}

TEST_P(ShelfList, AddsRenamesRefusesEmptyNamesAndHandsDeletionToTheOwner) {
  show();
  // The add row's editor, prefilled; an empty name is refused and the field stays open.
  ui().tap(panel->itemTable()->convertPointTo(panel->itemTable()->rectForRowAtIndexPath({0, 3}).center(), nullptr));
  auto add = row(3);
  ASSERT_FALSE(add->nameField()->isHidden());
  EXPECT_EQ(add->nameField()->text(), "未分类");
  add->nameField()->setText("");
  // Returning false refuses the empty name; the field stays shown and the shelf count stays at 3.
  EXPECT_FALSE(add->textFieldShouldReturn(*add->nameField()));
  EXPECT_FALSE(add->nameField()->isHidden());
  EXPECT_EQ(shelves().getAllBookShelfItems().size(), 3u);
  add->nameField()->setText("武侠");
  EXPECT_TRUE(add->textFieldShouldReturn(*add->nameField()));
  ASSERT_EQ(shelves().getAllBookShelfItems().size(), 4u);
  EXPECT_EQ(shelves().getShelfItemAtIndex(3)->shelfName(), "武侠");
  // The first user shelf gets flag 11; the next one added gets 12.
  EXPECT_EQ(shelves().getShelfItemAtIndex(3)->shelfFlag(), 11);
  // Calls the cell's delegate method directly to add a second shelf without typing.
  panel->shelfItemCellAddItemWithName(*add, "科幻");
  EXPECT_EQ(shelves().getShelfItemAtIndex(4)->shelfFlag(), 12);
  // Five shelves plus the add row.
  EXPECT_EQ(panel->itemTable()->numberOfRowsInSection(0), 6);
  EXPECT_EQ(row(4)->nameLabel()->text(), "科幻");

  // Rename in edit mode: tap the name, type, return.
  ui().tap(*panel->editBtn());
  auto user = row(3);
  // In edit mode a user shelf, unlike a fixed one, shows its rename button and an enabled label.
  ASSERT_FALSE(user->topBtn()->isHidden());
  EXPECT_TRUE(user->nameLabel()->isEnabled());
  ui().tap(*user->topBtn());
  ASSERT_FALSE(user->nameField()->isHidden());
  user->nameField()->setText("");
  EXPECT_FALSE(user->textFieldShouldReturn(*user->nameField()));
  EXPECT_EQ(shelves().getShelfItemAtIndex(3)->shelfName(), "武侠");
  user->nameField()->setText("仙侠");
  EXPECT_TRUE(user->textFieldShouldReturn(*user->nameField()));
  EXPECT_EQ(shelves().getShelfItemAtIndex(3)->shelfName(), "仙侠");
  // After the discard, shareManager reloads from storage, so the name read next must come from the
  // saved file.
  JWBookShelfManagement::destroy();
  EXPECT_EQ(shelves().getShelfItemAtIndex(3)->shelfName(), "仙侠") << "saved to the shelf file";

  // Deleting a user shelf only tells the owner.
  EXPECT_TRUE(panel->tableViewCanEditRowAtIndexPath(*panel->itemTable(), {0, 4}));
  // Deleting the shelf with flag 12 only reaches the owner; the manager still holds all five
  // shelves.
  panel->tableViewCommitEditingStyleForRowAtIndexPath(*panel->itemTable(), ui::TableViewCellEditingStyle::Delete,
                                                      {0, 4});
  EXPECT_EQ(owner->log.back(), "remove 12");
  EXPECT_EQ(shelves().getAllBookShelfItems().size(), 5u);
}

TEST_P(ShelfList, BrowsingSelectsAndTheDimmedAreaFadesThePanelOut) {
  show();
  ui().tap(panel->itemTable()->convertPointTo(panel->itemTable()->rectForRowAtIndexPath({0, 1}).center(), nullptr));
  EXPECT_EQ(owner->log.back(), "select " + shelves().getShelfItemAtIndex(1)->shelfName());
  EXPECT_TRUE(panel->superview()) << "the panel does not close itself";
  // Taps near the bottom of the host, below the panel's 226 points of content; the fade takes
  // between 0.15 and 0.4 s, and then the panel has left its superview and the owner has heard
  // "disappear".
  ui().tap({W() / 2, H() - 40});
  ui().advance(0.15);
  EXPECT_TRUE(panel->superview());
  EXPECT_LT(panel->layer().presentation().opacity, 1);
  ui().advance(0.25);
  EXPECT_FALSE(panel->superview());
  EXPECT_EQ(owner->log.back(), "disappear");
}

// Names each instance by its screen width.
INSTANTIATE_TEST_SUITE_P(Screens, ShelfList, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

}  // namespace
