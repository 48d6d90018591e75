// Collection view with a flow layout: the shelf's three-column geometry at the phone widths,
// registered classes, reuse and will-display.
#include <cmath>

#include "gfx/FontRegistry.h"
#include "ui/CollectionView.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

using gfx::Rect;
using ui::IndexPath;

namespace {

// Counts every construction in made and records the width it was set up with and the item it last
// showed; reuse resets shown to −1.
class TileCell : public ui::CollectionViewCell {
 public:
  explicit TileCell(const Rect& f) : CollectionViewCell(f) { ++made; }
  void setUpSubviews() override { madeWidth = bounds().width(); }
  void prepareForReuse() override { shown = -1; }
  int shown = -1;
  double madeWidth = 0;
  static inline int made = 0;
};

class Header : public ui::CollectionReusableView {
 public:
  explicit Header(const Rect& f) : CollectionReusableView(f) {}
};

// Acts as both data source and delegate: it dequeues cells and headers by the identifiers the grid
// registers, writes the item index into each cell as it is displayed and records selections.
class Source : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int items = 0;
  int displayed = 0;
  std::vector<IndexPath> selected;
  int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override { return items; }
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& cv,
                                                                               const IndexPath& ip) override {
    return cv.dequeueReusableCellWithReuseIdentifier("ShelfCollectionCellIdentifier", ip);
  }
  std::shared_ptr<ui::CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
      ui::CollectionView& cv, const std::string& kind, const IndexPath& ip) override {
    return cv.dequeueReusableSupplementaryViewOfKind(kind, "ShelfCollectionSectionHeaderViewIdentifier", ip);
  }
  void collectionViewWillDisplayCellForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewCell& cell,
                                                       const IndexPath& ip) override {
    static_cast<TileCell&>(cell).shown = ip.item();
    ++displayed;
  }
  void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const IndexPath& ip) override {
    selected.push_back(ip);
  }
};

class CollectionTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // made is static, so each test starts its count from zero.
    TileCell::made = 0;
  }
  // The shelf's layout for a screen width.
  static ui::CollectionViewFlowLayout shelfLayout(double w) {
    ui::CollectionViewFlowLayout l;
    // For 375: item width ceil(100) + 10 = 110, height ceil(135) + 35 = 170, interitem spacing
    // (375 − 30 − 330) / 2 + 5 = 12.5; for 320 the same steps give 96, 151 and 6.
    const double iw = std::ceil(w * 100 / 375) + 10;
    l.itemSize = {iw, std::ceil(w * 135 / 375) + 35};
    l.sectionInset = {5, 15, 10, 5};
    l.minimumLineSpacing = 0;
    // With the left inset 15 and the right inset 5, three columns fill the width exactly: 15 + 3 ×
    // iw + 2 × spacing = w − 5.
    l.minimumInteritemSpacing = (w - 30 - 3 * iw) / 2 + 5;
    l.headerReferenceSize = {w, 120};
    return l;
  }
  std::shared_ptr<ui::CollectionView> makeGrid(double w, int items) {
    source = std::make_shared<Source>();
    source->items = items;
    // At 618 points tall, only a few rows of items are on screen at a time.
    auto cv = std::make_shared<ui::CollectionView>(Rect(0, 0, w, 618), shelfLayout(w));
    cv->registerCellClass<TileCell>("ShelfCollectionCellIdentifier");
    cv->registerSupplementaryViewClass<Header>(ui::kCollectionElementKindSectionHeader,
                                               "ShelfCollectionSectionHeaderViewIdentifier");
    cv->setAlwaysBounceVertical(true);
    cv->setDataSource(source);
    cv->setDelegate(source);
    ui().window()->addSubview(cv);
    // Laying out once fills the visible cells before the test reads them.
    cv->layoutIfNeeded();
    return cv;
  }
  std::shared_ptr<Source> source;
};

TEST_F(CollectionTest, ShelfGridHasThreeColumnsAtEachPhoneWidth) {
  struct Row {
    double width, itemWidth, itemHeight, spacing;
  };
  for (const Row& row : std::vector<Row>{{320, 96, 151, 6}, {375, 110, 170, 12.5}, {414, 121, 185, 15.5}}) {
    SCOPED_TRACE(row.width);
    auto cv = makeGrid(row.width, 7);
    EXPECT_EQ(cv->frameForSupplementaryElement(ui::kCollectionElementKindSectionHeader, 0), Rect(0, 0, row.width, 120));
    // Items start below the 120-point header plus the top inset of 5.
    const double top = 120 + 5;
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 0}), Rect(15, top, row.itemWidth, row.itemHeight));
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 1}),
              Rect(15 + row.itemWidth + row.spacing, top, row.itemWidth, row.itemHeight));
    EXPECT_DOUBLE_EQ(cv->frameForItemAtIndexPath({0, 2}).maxX(), row.width - 5);
    EXPECT_EQ(cv->frameForItemAtIndexPath({0, 3}), Rect(15, top + row.itemHeight, row.itemWidth, row.itemHeight));
    // Third row holds the seventh item alone, at the left.
    EXPECT_DOUBLE_EQ(cv->frameForItemAtIndexPath({0, 6}).x(), 15);
    // Seven items make three rows with no line spacing, plus the bottom inset of 10: for 375 that
    // is 125 + 510 + 10 = 645.
    EXPECT_DOUBLE_EQ(cv->contentSize().height, top + 3 * row.itemHeight + 10);
    cv->removeFromSuperview();
  }
}

TEST_F(CollectionTest, CellsAreMadeAtTheirFrameFilledOnWillDisplayAndReused) {
  auto cv = makeGrid(375, 300);
  const auto cells = cv->visibleCells();
  ASSERT_FALSE(cells.empty());
  for (auto& c : cells) {
    auto tile = std::static_pointer_cast<TileCell>(c);
    EXPECT_DOUBLE_EQ(tile->madeWidth, 110) << "registered classes are made with the layout's frame";
    // Each cell's shown index matches the index path at the same position in the visible list.
    EXPECT_EQ(tile->shown, cv->indexPathsForVisibleItems()[size_t(&c - &cells[0])].item());
  }
  const int first = TileCell::made;
  // At most 12 cells, three columns by four rows, are made for the first screen.
  EXPECT_LE(first, 3 * 4);
  EXPECT_TRUE(cv->supplementaryViewForSection(ui::kCollectionElementKindSectionHeader, 0));
  // Scrolling in steps of 200 through 15000 points reuses cells, so at most six more are ever
  // made.
  for (double y = 0; y < 15000; y += 200) cv->setContentOffset({0, y});
  EXPECT_LE(TileCell::made, first + 6);
  EXPECT_FALSE(cv->supplementaryViewForSection(ui::kCollectionElementKindSectionHeader, 0))
      << "the header left the screen";
  for (auto& c : cv->visibleCells()) {
    auto ip = cv->indexPathsForVisibleItems();
    EXPECT_GE(std::static_pointer_cast<TileCell>(c)->shown, 0);
  }
  // Reload asks again and keeps to the same cells.
  source->items = 4;
  cv->setContentOffset({0, 0});
  cv->reloadData();
  EXPECT_EQ(cv->visibleCells().size(), 4u);
}

TEST_F(CollectionTest, ANewDataSourceReplacesTheCellsInView) {
  auto cv = makeGrid(375, 6);
  auto other = std::make_shared<Source>();
  other->items = 2;
  // Setting a new data source reloads at once: two cells, each displayed once.
  cv->setDataSource(other);
  cv->setDelegate(other);
  EXPECT_EQ(cv->visibleCells().size(), 2u);
  EXPECT_EQ(other->displayed, 2);
}

TEST_F(CollectionTest, TapOnAnItemSelectsIt) {
  auto cv = makeGrid(375, 6);
  // A point 50 inside the second column (x from 137.5) and the second row (y from 295) hits item
  // 4.
  ui().tap(gfx::Point(15 + 110 + 12.5 + 50, 125 + 170 + 50));
  EXPECT_EQ(source->selected, (std::vector<IndexPath>{IndexPath{0, 4}}));
}

}  // namespace
