// The contents and bookmark side panel driven as a person uses it once the reader has opened
// it: where its parts lie on screens of two widths, the tabs, the rows, the empty hints, the
// fast-scroll slider with its dead zone, and the slides between its modes.
#include "src/Reader/SidePanelTestSupport.h"

#include <cmath>

#include <ui/TapGestureRecognizer.h>

#include "ReadCore/Config/ReadConfigManager.h"

namespace {

using sidepaneltest::SidePanelTest;

constexpr double kThumbLength = 36;  // "title_scroll_n" along the track

// The window point of the slider's thumb centre at value v (panel open at x 0, y 20).
gfx::Point thumbAt(const JWBookMarkView& panel, double v) {
  const gfx::Rect f = panel.titleSlider()->frame();
  return {f.x() + f.width() / 2, 20 + f.y() + kThumbLength / 2 + v * (f.height() - kThumbLength)};
}

TEST_F(SidePanelTest, PartsLieWhereTheReaderExpectsThemOnBothWidths) {
  for (gfx::Size screen : {gfx::Size{375, 667}, gfx::Size{320, 568}}) {
    SCOPED_TRACE(screen.width);
    open(screen);
    const double w = screen.width, h = screen.height - 20;
    EXPECT_EQ(panel->frame(), gfx::Rect(-(w + 37), 20, w, h));
    EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewHidden);
    EXPECT_EQ(panel->tapView()->frame(), gfx::Rect(0, 0, w, 50));
    EXPECT_EQ(panel->titleTable()->frame(), gfx::Rect(10, 50, w - 20, h - 50));
    EXPECT_EQ(panel->titleTable()->tag(), JWBookMarkView::kTableTag);
    EXPECT_EQ(panel->titleSlider()->frame(), gfx::Rect(10, 60, 39, h - 76));
    EXPECT_EQ(panel->leftArrowButton()->frame(), gfx::Rect(w - 37, (h - 74) / 2, 37, 74));
    EXPECT_EQ(panel->createTitleButton()->frame(), gfx::Rect(60, 320, 200, 44));
    EXPECT_EQ(panel->noBookMarkView()->frame(), gfx::Rect((w - 37) / 2, 110, 37, 48));
    EXPECT_EQ(panel->noBookMarkLabel()->frame(), gfx::Rect(40, 178, w - 80, 60));
    // The open arrow is never part of the panel; the bubble has no size.
    EXPECT_EQ(panel->rightArrowButton()->superview(), nullptr);
    EXPECT_EQ(panel->valueView()->frame().size, gfx::Size(0, 0));
    // Header tabs centred in their halves, the indicator under the first.
    EXPECT_EQ(panel->tapView()->titleButton()->frame(), gfx::Rect((w / 2 - 100) / 2, 10, 100, 30));
    EXPECT_EQ(panel->tapView()->markButton()->frame(), gfx::Rect(w / 2 + (w / 2 - 100) / 2, 10, 100, 30));
    EXPECT_EQ(panel->tapView()->focLineView()->frame(), gfx::Rect(0, 48, w / 2, 2));
    panel.reset();
    page.reset();
    harness.reset();
  }
}

TEST_F(SidePanelTest, TwoHundredChaptersMakeTwoHundredAndTwoRowsAndATapReachesTheReader) {
  open();
  openFull();
  auto table = panel->titleTable();
  ASSERT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->numberOfRowsInSection(0) + table->numberOfRowsInSection(1) + table->numberOfRowsInSection(2), 202);
  // Rows of 48 points below the 100-point title row: the first chapter at window y 170...218.
  harness->tap({100, 190});
  ASSERT_EQ(reader->selected.size(), 1u);
  EXPECT_EQ(reader->selected[0].section, 1);
  EXPECT_EQ(reader->selected[0].row, 0);
  // What a person sees: the book's name, the chapters, the cache icon on every third one.
  EXPECT_NE(harness->findByText("潮声"), nullptr);
  auto first = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table->cellForRowAtIndexPath({1, 0}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->titleLabel()->text(), "第1章 潮声");
  EXPECT_FALSE(first->modeView()->isHidden());
  EXPECT_DOUBLE_EQ(first->titleLabel()->font().pointSize(), 22);  // the chapter being read
  auto second = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table->cellForRowAtIndexPath({1, 1}));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->modeView()->isHidden());
  EXPECT_DOUBLE_EQ(second->titleLabel()->font().pointSize(), 16);
}

TEST_F(SidePanelTest, TabsSwitchBetweenContentsAndBookmarksWithTheirHints) {
  open();
  openFull();
  auto header = panel->tapView();
  const double w = 375;
  // Tapping the selected tab does nothing.
  harness->tap(*header->titleButton());
  harness->advance(0.5);
  EXPECT_TRUE(reader->calls.empty() || reader->calls.back() != "tab 1");

  // The bookmarks tab: the reader hears it when the indicator has slid over.
  harness->tap(*header->markButton());
  EXPECT_EQ(header->curType(), 2);
  EXPECT_EQ(std::count(reader->calls.begin(), reader->calls.end(), "tab 2"), 0);
  harness->advance(0.35);
  EXPECT_EQ(std::count(reader->calls.begin(), reader->calls.end(), "tab 2"), 1);
  EXPECT_EQ(header->focLineView()->frame(), gfx::Rect(w / 2, 48, w / 2, 2));
  EXPECT_EQ(header->markButton()->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGBA8(0xfd, 0x60, 0x1e));
  EXPECT_EQ(header->titleButton()->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGBA8(0x23, 0x27, 0x2e));
  panel->layoutIfNeeded();
  // No bookmarks: the picture and the hint; the slider and the button are gone; the list
  // starts 20 points lower and runs 20 points past the panel.
  EXPECT_FALSE(panel->noBookMarkView()->isHidden());
  EXPECT_FALSE(panel->noBookMarkLabel()->isHidden());
  EXPECT_TRUE(panel->titleSlider()->isHidden());
  EXPECT_FALSE(panel->noTitleButtonShown());
  EXPECT_EQ(panel->titleTable()->frame(), gfx::Rect(10, 70, w - 20, 647 - 50));
  EXPECT_EQ(panel->titleSlider()->frame().y(), 80);

  // One bookmark: the hints go.
  reader->bookmarks = 1;
  panel->reloadData();
  EXPECT_TRUE(panel->noBookMarkView()->isHidden());
  EXPECT_TRUE(panel->noBookMarkLabel()->isHidden());
  auto mark = std::dynamic_pointer_cast<JWBookMarkManageCell>(panel->titleTable()->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->desLabel()->text(), "海风吹过小镇的石桥，灯塔守望远方");
  EXPECT_DOUBLE_EQ(mark->titleLabel()->font().pointSize(), 16);

  // Back to an empty contents list: three sections never show the bookmark hint, and the
  // create-contents button offers itself and reaches the reader.
  reader->chapters = 0;
  harness->tap(*header->titleButton());
  harness->advance(0.35);
  panel->layoutIfNeeded();
  EXPECT_TRUE(panel->noBookMarkView()->isHidden());
  EXPECT_TRUE(panel->noBookMarkLabel()->isHidden());
  EXPECT_FALSE(panel->titleSlider()->isHidden());
  ASSERT_TRUE(panel->noTitleButtonShown());
  harness->tap(*panel->createTitleButton());
  EXPECT_EQ(reader->calls.back(), "createTxtTitles");
}

TEST_F(SidePanelTest, SliderScrollsOutsideItsDeadZoneOnlyAndIgnoresTheTableWhileHeld) {
  open();
  openFull();
  auto table = panel->titleTable();
  const double content = table->contentSize().height;
  ASSERT_DOUBLE_EQ(content, 100 + 200 * 48 + 80);
  const double panelHeight = panel->bounds().height();

  harness->touchDown(thumbAt(*panel, 0));
  EXPECT_FALSE(panel->bShouldScroll());
  struct Step {
    double v;
    double offset;  // expected table offset after the move
  };
  const Step steps[] = {
      {0.04, 0},                      // inside the band: nothing
      {0.30, content * 0.30},         // outside: scrolls
      {0.03, content * 0.30},         // back inside the band of the start: stays
      {0.97, content - panelHeight},  // limited by the panel's height
      {0.50, content * 0.50},         // every change outside the band scrolls
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.v);
    harness->touchMove(thumbAt(*panel, s.v));
    EXPECT_NEAR(panel->titleSlider()->value(), s.v, 1e-6);
    EXPECT_NEAR(table->contentOffset().y, s.offset, 1e-6);
  }
  // The table's scrolling did not pull the slider while the finger was on it.
  EXPECT_NEAR(panel->titleSlider()->value(), 0.5, 1e-6);
  harness->touchUp(thumbAt(*panel, 0.5));
  EXPECT_TRUE(panel->bShouldScroll());
  EXPECT_NEAR(panel->lastSliderValue(), 0.5, 1e-6);

  // Now the table moves the slider again.
  table->setContentOffset({0, content * 0.25}, false);
  EXPECT_NEAR(panel->titleSlider()->value(), 0.25, 1e-6);
  EXPECT_NEAR(panel->lastSliderValue(), 0.25, 1e-6);
}

TEST_F(SidePanelTest, AShortListIsPushedDownBySliderMoves) {
  open();
  reader->chapters = 3;
  panel->reloadData();
  openFull();
  auto table = panel->titleTable();
  const double content = table->contentSize().height;
  ASSERT_LT(content, panel->bounds().height());
  harness->touchDown(thumbAt(*panel, 0));
  harness->touchMove(thumbAt(*panel, 0.5));
  EXPECT_NEAR(table->contentOffset().y, content - panel->bounds().height(), 1e-6);
  EXPECT_LT(table->contentOffset().y, 0);
  harness->touchUp(thumbAt(*panel, 0.5));
}

TEST_F(SidePanelTest, SlidesOpenAndClosedTellingTheReaderAroundEachSlide) {
  open();
  EXPECT_EQ(panel->frame().x(), -412);
  // The reader shows its menu: the panel waits just off the left edge.
  panel->setFrame({-375, 20, 375, 647});
  panel->setBookMarkViewMode(JWBookMarkViewShrunk);

  panel->doAnimationToFull(true);
  EXPECT_EQ(reader->calls, std::vector<std::string>{"willToFull"});
  harness->advance(0.15);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewShrunk);  // the old mode during the slide
  const double midway = panel->layer().presentation().frame().x();
  EXPECT_GT(midway, -375);
  EXPECT_LT(midway, 0);
  harness->advance(0.2);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewFull);
  EXPECT_EQ(panel->frame(), gfx::Rect(0, 20, 375, 647));
  EXPECT_EQ(reader->calls, (std::vector<std::string>{"willToFull", "toFull"}));

  // The close arrow at the right edge.
  panel->layoutIfNeeded();
  harness->tap(*panel->leftArrowButton());
  harness->advance(0.35);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewShrunk);
  EXPECT_EQ(panel->frame().x(), -375);
  EXPECT_EQ(reader->calls, (std::vector<std::string>{"willToFull", "toFull", "willToShrink", "toShrink"}));

  // A left swipe over the open panel (below the tabs; the list keeps left swipes over its
  // rows for itself) closes it too.
  openFull();
  ASSERT_EQ(panel->bookMarkViewMode(), JWBookMarkViewFull);
  harness->swipe({300, 64}, ui::SwipeDirectionLeft, 150);
  harness->advance(0.35);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewShrunk);
  EXPECT_EQ(panel->frame().x(), -375);
}

TEST_F(SidePanelTest, TapOnTheRightStripTogglesUnlessTheBubbleIsUp) {
  open();
  openFull();
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  JWBookMarkView* p = panel.get();
  tap->addAction([p](ui::GestureRecognizer& r) { p->tap(r); });
  panel->addGestureRecognizer(tap);

  harness->tap({100, 600});  // far from the strip
  harness->advance(0.35);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewFull);

  panel->sliderTouchDown();
  EXPECT_TRUE(panel->isSliderTap());
  harness->tap({360, 150});
  harness->advance(0.35);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewFull);

  panel->sliderTouchUp();
  harness->tap({360, 150});
  harness->advance(0.35);
  EXPECT_EQ(panel->bookMarkViewMode(), JWBookMarkViewShrunk);
}

TEST_F(SidePanelTest, ScrollToIndexCentresTheRowAndHighlightsItWhenShown) {
  open();
  openFull();
  auto table = panel->titleTable();
  // A row on screen is highlighted at once.
  panel->scrollToIndex(3);
  auto row3 = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table->cellForRowAtIndexPath({1, 3}));
  ASSERT_NE(row3, nullptr);
  EXPECT_DOUBLE_EQ(row3->titleLabel()->font().pointSize(), 22);

  // A far row comes to the middle; its look is the reader's to give.
  reader->currentChapter = 150;
  panel->scrollToIndex(150);
  harness->advance(0.6);
  const gfx::Rect row = table->rectForRowAtIndexPath({1, 150});
  const double middle = table->contentOffset().y + table->bounds().height() / 2;
  EXPECT_NEAR(row.midY(), middle, 1);
  table->reloadData();
  table->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<JWBookMarkTitleCell>(table->cellForRowAtIndexPath({1, 150}));
  ASSERT_NE(cell, nullptr);
  EXPECT_DOUBLE_EQ(cell->titleLabel()->font().pointSize(), 22);

  panel->simpleScrollToIndex(10);
  EXPECT_NEAR(table->rectForRowAtIndexPath({1, 10}).midY(), table->contentOffset().y + table->bounds().height() / 2, 1);
}

TEST_F(SidePanelTest, TheOpenPanelMatchesItsReferences) {
  for (gfx::Size screen : {gfx::Size{375, 667}, gfx::Size{320, 568}}) {
    const std::string w = std::to_string(static_cast<int>(screen.width));
    open(screen);
    openFull();
    harness->advance(0.5);
    EXPECT_TRUE(ui::testing::matchesReference(harness->render(), "side-panel-contents-" + w));

    harness->tap(*panel->tapView()->markButton());
    harness->advance(0.5);
    panel->layoutIfNeeded();
    EXPECT_TRUE(ui::testing::matchesReference(harness->render(), "side-panel-bookmarks-empty-" + w));

    reader->bookmarks = 3;
    panel->reloadData();
    harness->advance(0.1);
    EXPECT_TRUE(ui::testing::matchesReference(harness->render(), "side-panel-bookmarks-" + w));

    reader->chapters = 0;
    harness->tap(*panel->tapView()->titleButton());
    harness->advance(0.5);
    panel->layoutIfNeeded();
    EXPECT_TRUE(ui::testing::matchesReference(harness->render(), "side-panel-contents-empty-" + w));

    ReadConfigManager::sharManager().openNeightMode();
    panel->setNeedsLayout();
    panel->tapView()->setNeedsLayout();
    reader->chapters = 200;
    panel->reloadData();
    panel->showNoTitleButton(false);
    harness->advance(0.1);
    EXPECT_TRUE(ui::testing::matchesReference(harness->render(), "side-panel-contents-night-" + w));
    ReadConfigManager::sharManager().shutNeightMode();

    // Menu open: the panel waits just off the screen, nothing of it shows.
    panel->doAnimationToFull(false);
    harness->advance(0.5);
    EXPECT_TRUE(ui::testing::matchesReference(harness->render(), "side-panel-shrunk-" + w));
    panel.reset();
    page.reset();
    harness.reset();
  }
}

}  // namespace
