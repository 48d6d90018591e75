// Table view: reuse of cells, sections with headers and footers, selection, scrolling to a
// row, swipe-to-delete and editing, row updates.
#include <algorithm>

#include "gfx/FontRegistry.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

using gfx::Point;
using gfx::Rect;
using ui::IndexPath;

namespace {

// Counts constructions and prepareForReuse calls in statics, which the fixture resets in SetUp
// since statics outlive each test.
class CountingCell : public ui::TableViewCell {
 public:
  CountingCell(ui::TableViewCellStyle style, std::string id) : TableViewCell(style, std::move(id)) { ++made; }
  void prepareForReuse() override { ++reused; }
  static inline int made = 0;
  static inline int reused = 0;
};

// Rows named "Row <n>" per section, editable, deleting from its model when asked.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // The model: one vector of row titles per section, kept in step with the table by the tests and
  // by commits.
  std::vector<std::vector<std::string>> sections;
  std::vector<IndexPath> selectedPaths, committed;
  std::vector<std::string> headerTitles, footerTitles;
  std::shared_ptr<ui::View> customHeader;
  double customHeaderHeight = 0;
  // −1 matches no section, so every header falls back to title and default height.
  int customHeaderSection = -1;
  bool editable = true;
  // When false a commit is only recorded and the model and table stay unchanged.
  bool deleteOnCommit = true;

  explicit Rows(std::vector<int> counts) {
    for (size_t s = 0; s < counts.size(); ++s) {
      sections.emplace_back();
      for (int i = 0; i < counts[s]; ++i)
        sections.back().push_back((s ? "S" + std::to_string(s) + " " : "") + "Row " + std::to_string(i));
    }
  }
  int numberOfSectionsInTableView(ui::TableView&) override { return int(sections.size()); }
  int tableViewNumberOfRowsInSection(ui::TableView&, int s) override { return int(sections[size_t(s)].size()); }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t, const IndexPath& ip) override {
    // "cell" is registered as CountingCell, so every dequeue is either a new cell counted in made
    // or a reused one counted in reused.
    auto cell = t.dequeueReusableCellWithIdentifier("cell", ip);
    cell->textLabel()->setText(sections[size_t(ip.section)][size_t(ip.row)]);
    return cell;
  }
  std::string tableViewTitleForHeaderInSection(ui::TableView&, int s) override {
    // Sections past the list get an empty title; the tests show an empty footer title yields no
    // footer view.
    return size_t(s) < headerTitles.size() ? headerTitles[size_t(s)] : "";
  }
  std::string tableViewTitleForFooterInSection(ui::TableView&, int s) override {
    return size_t(s) < footerTitles.size() ? footerTitles[size_t(s)] : "";
  }
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const IndexPath&) override { return editable; }
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& t, ui::TableViewCellEditingStyle,
                                                    const IndexPath& ip) override {
    committed.push_back(ip);
    if (!deleteOnCommit) return;
    auto& rows = sections[size_t(ip.section)];
    // The model shrinks before deleteRowsAtIndexPaths so the counts agree; a mismatched update is
    // logged and reloads the whole table, as a later test shows.
    rows.erase(rows.begin() + ip.row);
    t.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Fade);
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView&, const IndexPath& ip) override { selectedPaths.push_back(ip); }
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int s) override {
    // nullopt leaves the table's own height for that header.
    if (s == customHeaderSection) return customHeaderHeight;
    return std::nullopt;
  }
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int s) override {
    return s == customHeaderSection ? customHeader : nullptr;
  }
};

class TableTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    CountingCell::made = CountingCell::reused = 0;
  }
  std::shared_ptr<ui::TableView> makeTable(std::vector<int> counts,
                                           ui::TableViewStyle style = ui::TableViewStyle::Plain) {
    rows = std::make_shared<Rows>(std::move(counts));
    auto t = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667), style);
    // The identifier is registered before the data source asks for any cell.
    t->registerCellClass<CountingCell>("cell");
    t->setDataSource(rows);
    t->setDelegate(rows);
    ui().window()->addSubview(t);
    t->layoutIfNeeded();
    return t;
  }
  static std::vector<std::string> visibleTexts(ui::TableView& t) {
    std::vector<std::string> out;
    for (auto& c : t.visibleCells()) out.push_back(c->textLabel()->text());
    return out;
  }
  std::shared_ptr<Rows> rows;
};

TEST_F(TableTest, ThousandRowsMakeOnlyTheVisibleCellsAndReuseThem) {
  auto t = makeTable({1000});
  EXPECT_DOUBLE_EQ(t->contentSize().height, 44000);
  // 667 / 44 is about 15.2, so 16 rows are at least partly in view.
  EXPECT_EQ(t->visibleCells().size(), 16u);  // 667 / 44 rounded up
  EXPECT_EQ(CountingCell::made, 16);
  // Stepping down 300 points at a time to 19800 walks many rows through view, forcing reuse before
  // the flick.
  for (double y = 0; y < 20000; y += 300) t->setContentOffset({0, y});
  ui().drag({187, 600}, {187, 100}, 0.1, 5);
  ui().advance(5);
  EXPECT_LE(CountingCell::made, 16 + 3) << "cells scrolled out come back instead of new ones";
  EXPECT_GT(CountingCell::reused, 500);
  // Every cell in view shows its own row, at its row's place.
  for (auto& ip : t->indexPathsForVisibleRows()) {
    auto cell = t->cellForRowAtIndexPath(ip);
    EXPECT_EQ(cell->textLabel()->text(), "Row " + std::to_string(ip.row));
    EXPECT_EQ(cell->frame(), Rect(0, ip.row * 44.0, 375, 44));
  }
  // Only the cells in view are subviews of the table.
  size_t cellsInTree = 0;
  // Counts only subviews that cast to TableViewCell; header, footer and other views are skipped.
  for (auto& v : t->subviews()) cellsInTree += std::dynamic_pointer_cast<ui::TableViewCell>(v) != nullptr;
  EXPECT_EQ(cellsInTree, t->visibleCells().size());
}

TEST_F(TableTest, GroupedSectionsPlaceTitledAndCustomHeadersAndFooters) {
  // Drops the fixture's model; this test builds its own Rows r with titles and a custom header.
  rows = nullptr;
  auto t = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667), ui::TableViewStyle::Grouped);
  auto r = std::make_shared<Rows>(std::vector<int>{2, 3});
  r->headerTitles = {"First"};
  r->footerTitles = {"", "The end"};
  r->customHeaderSection = 1;
  r->customHeaderHeight = 50;
  r->customHeader = std::make_shared<ui::View>();
  t->registerCellClass<CountingCell>("cell");
  t->setDataSource(r);
  t->setDelegate(r);
  ui().window()->addSubview(t);
  t->layoutIfNeeded();

  EXPECT_EQ(t->rectForHeaderInSection(0), Rect(0, 0, 375, 38));
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 0}), Rect(0, 38, 375, 44));
  EXPECT_EQ(t->rectForFooterInSection(0), Rect(0, 126, 375, 10));
  EXPECT_EQ(t->rectForHeaderInSection(1), Rect(0, 136, 375, 50));
  EXPECT_EQ(t->rectForRowAtIndexPath({1, 2}), Rect(0, 274, 375, 44));
  EXPECT_EQ(t->rectForFooterInSection(1), Rect(0, 318, 375, 10));
  // Header 0 is 38, its two rows 88 end at 126, its untitled footer takes 10 to 136, the custom
  // header 50 to 186, three rows 132 to 318, the last footer 10: 328 in all.
  EXPECT_DOUBLE_EQ(t->contentSize().height, 328);

  auto header0 = t->headerViewForSection(0);
  ASSERT_TRUE(header0);
  // The grouped style shows the title "First" as "FIRST".
  EXPECT_TRUE(ui().findByText("FIRST", header0.get())) << "grouped header titles are upper case";
  EXPECT_EQ(t->headerViewForSection(1), r->customHeader);
  EXPECT_EQ(r->customHeader->frame(), Rect(0, 136, 375, 50));
  EXPECT_TRUE(ui().findByText("The end", t->footerViewForSection(1).get()));
  EXPECT_FALSE(t->footerViewForSection(0)) << "an untitled footer has no view";
}

TEST_F(TableTest, PlainHeaderStaysAtTheTopWhileItsRowsPass) {
  rows = std::make_shared<Rows>(std::vector<int>{30, 30});
  rows->headerTitles = {"A", "B"};
  auto t = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  t->registerCellClass<CountingCell>("cell");
  t->setDataSource(rows);
  t->setDelegate(rows);
  ui().window()->addSubview(t);
  t->setContentOffset({0, 500});
  t->layoutIfNeeded();
  // At offset 500 section 0's header sits at the top edge of the view, y 500 in content.
  EXPECT_DOUBLE_EQ(t->headerViewForSection(0)->frame().y(), 500);
  // Pushed up by the next section's header.
  t->setContentOffset({0, 1330});
  t->layoutIfNeeded();
  // Near section 1's header, section 0's header sits directly above it instead of at the top edge.
  EXPECT_DOUBLE_EQ(t->headerViewForSection(0)->frame().maxY(), t->rectForHeaderInSection(1).y());
}

TEST_F(TableTest, TapSelectsTheRowAndDeselectionFades) {
  auto t = makeTable({20});
  // y 152 lies in row 3, which spans 132 to 176.
  ui().tap(Point(100, 3 * 44 + 20));
  ASSERT_EQ(rows->selectedPaths, (std::vector<IndexPath>{IndexPath{0, 3}}));
  EXPECT_EQ(t->indexPathForSelectedRow(), (IndexPath{0, 3}));
  auto cell = t->cellForRowAtIndexPath({0, 3});
  EXPECT_TRUE(cell->isSelected());
  // Even animated, selection state clears at once; 0.5 s lets the fade finish.
  t->deselectRowAtIndexPath({0, 3}, true);
  EXPECT_FALSE(cell->isSelected());
  EXPECT_FALSE(t->indexPathForSelectedRow());
  ui().advance(0.5);
  // A drag across rows selects nothing.
  ui().drag({100, 400}, {100, 200}, 0.5, 10);
  ui().advance(2);
  // The count stays at the one earlier tap.
  EXPECT_EQ(rows->selectedPaths.size(), 1u);
}

TEST_F(TableTest, ScrollToRowPlacesItAtTopMiddleOrBottom) {
  auto t = makeTable({100});
  struct Row {
    const char* name;
    ui::TableViewScrollPosition position;
    int row;
    double offset;
  };
  // Row 50 starts at 50 × 44 = 2200; middle centres it, 2200 + 22 − 333.5; bottom puts its end
  // 2244 at the view's bottom; row 99 on top would need 4356, clamped to 4400 − 667 = 3733; row 1
  // in the middle would be negative, clamped to 0.
  const std::vector<Row> cases{
      {"top", ui::TableViewScrollPosition::Top, 50, 2200},
      {"middle", ui::TableViewScrollPosition::Middle, 50, 2200 + 22 - 333.5},
      {"bottom", ui::TableViewScrollPosition::Bottom, 50, 2244 - 667},
      {"top clamps at the end", ui::TableViewScrollPosition::Top, 99, 4400 - 667},
      {"middle clamps at the start", ui::TableViewScrollPosition::Middle, 1, 0},
  };
  for (const Row& c : cases) {
    SCOPED_TRACE(c.name);
    t->scrollToRowAtIndexPath({0, c.row}, c.position, false);
    EXPECT_DOUBLE_EQ(t->contentOffset().y, c.offset);
    // The target row has a cell once the scroll is done.
    EXPECT_TRUE(t->cellForRowAtIndexPath({0, c.row}));
  }
}

TEST_F(TableTest, SwipeToDeleteCommitsAndTheRowFadesOut) {
  auto t = makeTable({5});
  // y 110 is the centre of row 2 (88 + 22); a 120-point swipe left opens the delete offer there.
  ui().swipe({300, 2 * 44 + 22}, ui::SwipeDirectionLeft, 120);
  ASSERT_EQ(t->indexPathForDeleteConfirmation(), (IndexPath{0, 2}));
  EXPECT_DOUBLE_EQ(t->contentOffset().y, 0) << "a row swipe does not scroll";
  auto button = ui().findByText("Delete");
  ASSERT_TRUE(button);
  ui().tap(*button);
  EXPECT_EQ(rows->committed, (std::vector<IndexPath>{IndexPath{0, 2}}));
  ui().advance(0.5);
  EXPECT_EQ(visibleTexts(*t), (std::vector<std::string>{"Row 0", "Row 1", "Row 3", "Row 4"}));
  // Row 3 has moved into index 2, at y 88.
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 2})->frame().y(), 88);
  EXPECT_DOUBLE_EQ(t->contentSize().height, 4 * 44);
}

TEST_F(TableTest, SwipeOnARowThatCannotBeEditedOffersNothing) {
  auto t = makeTable({5});
  rows->editable = false;
  ui().swipe({300, 2 * 44 + 22}, ui::SwipeDirectionLeft, 120);
  EXPECT_FALSE(t->indexPathForDeleteConfirmation());
  EXPECT_FALSE(ui().findByText("Delete"));
}

TEST_F(TableTest, TappingElsewhereTakesTheDeleteOfferBack) {
  auto t = makeTable({5});
  // Returns true when the offer is shown.
  ASSERT_TRUE(t->showDeleteConfirmationForRowAtIndexPath({0, 1}));
  ui().tap(Point(100, 400));
  EXPECT_FALSE(t->indexPathForDeleteConfirmation());
  EXPECT_TRUE(rows->committed.empty());
  // The tap only closes the offer; no row under it is selected.
  EXPECT_TRUE(rows->selectedPaths.empty()) << "the tap that closes the offer selects nothing";
}

TEST_F(TableTest, EditingModeDeleteControlThenDeleteButtonCommits) {
  auto t = makeTable({3});
  t->setEditing(true, true);
  ui().advance(0.5);
  auto cell = t->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(cell->isEditing());
  // Editing shifts each content view right by kEditingIndent.
  EXPECT_DOUBLE_EQ(cell->contentView()->frame().x(), ui::TableViewCell::kEditingIndent);
  std::vector<std::shared_ptr<ui::Button>> minus;
  for (auto& b : ui().findAll<ui::Button>())
    if (b->currentTitle() == "\xE2\x88\x92") minus.push_back(b);
  ASSERT_EQ(minus.size(), 3u);
  // The second row's control offers its Delete button, which then commits row 1.
  ui().tap(*minus[1]);
  auto button = ui().findByText("Delete");
  ASSERT_TRUE(button);
  ui().tap(*button);
  EXPECT_EQ(rows->committed, (std::vector<IndexPath>{IndexPath{0, 1}}));
  t->setEditing(false, false);
  ui().advance(0.5);
  EXPECT_FALSE(t->cellForRowAtIndexPath({0, 0})->isEditing());
}

TEST_F(TableTest, InsertedRowsShiftTheRowsBelow) {
  auto t = makeTable({3});
  // Model first, then the table, so counts agree.
  rows->sections[0].insert(rows->sections[0].begin() + 1, "New");
  t->insertRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Fade);
  ui().advance(0.5);
  EXPECT_EQ(visibleTexts(*t), (std::vector<std::string>{"Row 0", "New", "Row 1", "Row 2"}));
  // Row 2 moves to index 3 at 3 × 44 = 132, and the inserted row is fully faded in.
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 3})->frame().y(), 132);
  EXPECT_DOUBLE_EQ(t->cellForRowAtIndexPath({0, 1})->alpha(), 1);
}

TEST_F(TableTest, UpdateThatDisagreesWithTheDataSourceReloadsWhole) {
  auto t = makeTable({3});
  expectErrorLog("does not match the data source");
  // The model still has 3 rows, so the update is logged and the table reloads, showing all three.
  t->deleteRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::Fade);  // the model still has 3
  EXPECT_EQ(visibleTexts(*t), (std::vector<std::string>{"Row 0", "Row 1", "Row 2"}));
}

TEST_F(TableTest, NewRowHeightOrDataSourceRelaysTheRowsInView) {
  auto t = makeTable({10});
  t->setRowHeight(60);
  t->layoutIfNeeded();
  // Row 2 at 60-point rows starts at 120.
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 2})->frame(), Rect(0, 120, 375, 60));
  auto other = std::make_shared<Rows>(std::vector<int>{0, 2});
  t->setDataSource(other);
  t->setDelegate(other);
  // No layout call follows, yet the new rows show: section 0 has none, section 1 has two.
  EXPECT_EQ(visibleTexts(*t), (std::vector<std::string>{"S1 Row 0", "S1 Row 1"}));
}

// A load-more area below the rows: it arms while a drag pulls the bottom edge 65 points past
// the content, triggers when that drag ends, and keeps 65 points open below while loading.
class LoadMore : public Rows {
 public:
  using Rows::Rows;
  // armed tracks the threshold during a drag; loading blocks both arming and triggering; triggers
  // counts starts.
  bool armed = false, loading = false;
  int triggers = 0;
  // The view's bottom edge in content coordinates.
  double bottom(ui::ScrollView& s) { return s.contentOffset().y + s.frame().height(); }
  void scrollViewDidScroll(ui::ScrollView& s) override {
    if (loading) return;
    if (!s.isDragging()) return;
    // Set only while dragging, so the bounce afterwards leaves armed as the drag left it.
    armed = bottom(s) > s.contentSize().height + 65;
  }
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& s, bool) override {
    // Fires on release when the bottom is more than 65 past the content.
    if (loading || bottom(s) <= s.contentSize().height + 65) return;
    ++triggers;
    loading = true;
    // The 65 bottom inset becomes where the bounce rests.
    ui::View::animate(0.2, [&s] { s.setContentInset({0, 0, 65, 0}); });
  }
};

TEST_F(TableTest, PullUpPastTheEndTriggersOnceAndRestsWithTheFooterOpen) {
  auto lm = std::make_shared<LoadMore>(std::vector<int>{30});
  auto t = std::make_shared<ui::TableView>(Rect(0, 0, 375, 667));
  t->registerCellClass<CountingCell>("cell");
  t->setDataSource(lm);
  t->setDelegate(lm);
  ui().window()->addSubview(t);
  // 30 rows of 44 make 1320; less 667 that is 653.
  const double end = 30 * 44 - 667;
  t->setContentOffset({0, end});
  // Slowly up by 200 points: 100 of rubber band beyond the end.
  ui().drag({187, 600}, {187, 390}, 2.0, 40);
  EXPECT_TRUE(lm->armed);
  ui().advance(2);
  EXPECT_EQ(lm->triggers, 1);
  EXPECT_FALSE(t->isDecelerating());
  // The content rests 65 past the old end: 653 + 65 = 718.
  EXPECT_DOUBLE_EQ(t->contentOffset().y, end + 65) << "the bounce settles on the open footer";
  // A drag that ends short of the threshold does not trigger again.
  lm->loading = false;
  ui().drag({187, 400}, {187, 440}, 1.0, 10);
  ui().advance(2);
  EXPECT_EQ(lm->triggers, 1);
}

TEST_F(TableTest, SubtitleCellLaysOutBothLabelsAndAccessories) {
  auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "x");
  cell->setFrame({0, 0, 375, 60});
  cell->textLabel()->setText("Title");
  cell->detailTextLabel()->setText("Detail");
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cell->layoutIfNeeded();
  const Rect title = cell->textLabel()->frame(), detail = cell->detailTextLabel()->frame();
  EXPECT_LT(title.maxY(), detail.maxY());
  // The detail label starts right where the title ends.
  EXPECT_DOUBLE_EQ(title.maxY(), detail.y());
  // The disclosure indicator takes room at the right, so the content view stops short of 360.
  EXPECT_LT(cell->contentView()->frame().maxX(), 375 - 15);
  auto plain = std::make_shared<ui::TableViewCell>();
  EXPECT_FALSE(plain->detailTextLabel()) << "the default style has no detail label";
  // A custom accessory view replaces the glyph and sits at the right.
  auto sw = std::make_shared<ui::View>(Rect(0, 0, 51, 31));
  cell->setAccessoryView(sw);
  cell->layoutIfNeeded();
  // The custom view's right edge sits at 375 − 15 = 360.
  EXPECT_DOUBLE_EQ(sw->frame().maxX(), 375 - 15);
}

}  // namespace
