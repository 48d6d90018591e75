// The small views of the side panel on their own: the two-tab header, the chapter and
// bookmark rows and the value bubble, checked by what they show.
#include "src/Reader/SidePanelTestSupport.h"

#include "ReadCore/Config/ReadConfigManager.h"
#include "Reader/ValueView.h"

namespace {

// Window-backed fixture; the rows below are created, laid out and tapped on their own, with no
// table around them.
class Rows : public ui::testing::UITest {};

// Records every tab type the header reports, so the test can tell a tap that reports from one that
// is ignored.
struct HeaderLog : TitleTapViewDelegate {
  std::vector<int64_t> types;
  void titleTapViewTypeButtonClicked(TitleTapView&, int64_t type) override { types.push_back(type); }
};

// The 300-wide header has two 150-wide tabs, and the indicator is a 2-high strip at y 48, the
// header's foot (50 - 2). Type 2 set before layout puts it at x 150.
TEST_F(Rows, HeaderPlacesItsIndicatorOnceAndThenMovesItOnlyByTaps) {
  auto header = TitleTapView::create({0, 0, 300, 50});
  auto log = std::make_shared<HeaderLog>();
  header->setDelegate(log);
  header->setCurType(2);  // before the first layout: the indicator starts under the second tab
  ui().window()->addSubview(header);
  header->layoutIfNeeded();
  EXPECT_EQ(header->focLineView()->frame(), gfx::Rect(150, 48, 150, 2));

  // After the first layout a stored type only recolours the captions.
  header->setCurType(1);
  // A second layout pass is forced so that a stored type 1 would have its chance to move the
  // indicator; it stays at x 150.
  header->setNeedsLayout();
  header->layoutIfNeeded();
  EXPECT_EQ(header->focLineView()->frame().x(), 150);
  EXPECT_EQ(header->titleButton()->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGBA8(0xfd, 0x60, 0x1e));
  // setCurType never reports to the delegate; only taps do.
  EXPECT_TRUE(log->types.empty());

  // A tap on the second tab slides the indicator another half to the right.
  ui().tap(*header->markButton());
  // 0.4 s lets the indicator's slide finish before its frame is read.
  ui().advance(0.4);
  EXPECT_EQ(log->types, std::vector<int64_t>{2});
  EXPECT_EQ(header->focLineView()->frame().x(), 300);
  // Again on the same tab: nothing.
  ui().tap(*header->markButton());
  ui().advance(0.4);
  // The repeated tap on the current tab leaves the log at one entry.
  EXPECT_EQ(log->types, std::vector<int64_t>{2});
  ui().tap(*header->titleButton());
  ui().advance(0.4);
  // The parentheses keep the braced list's comma from splitting the macro's arguments.
  EXPECT_EQ(log->types, (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(header->focLineView()->frame().x(), 150);
}

TEST_F(Rows, HeaderCaptionsFollowNightMode) {
  auto header = TitleTapView::create({0, 0, 300, 50});
  ui().window()->addSubview(header);
  ReadConfigManager::sharManager().openNeightMode();
  header->layoutIfNeeded();
  EXPECT_EQ(header->markButton()->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGBA8(0xb0, 0xb8, 0xc6));
  EXPECT_EQ(header->lineBGView()->backgroundColor(), gfx::Color::fromRGBA8(0xb0, 0xb8, 0xc6));
  ReadConfigManager::sharManager().shutNeightMode();
  // Colours are applied in layout, so a fresh pass is needed after leaving night mode.
  header->setNeedsLayout();
  header->layoutIfNeeded();
  EXPECT_EQ(header->markButton()->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGBA8(0x23, 0x27, 0x2e));
}

TEST_F(Rows, ChapterRowIconsNamesAndGrey) {
  auto cell = std::make_shared<JWBookMarkTitleCell>(ui::TableViewCellStyle::Default, "titleCell");
  cell->setFrame({0, 0, 355, 48});
  ui().window()->addSubview(cell);
  cell->setTitle(std::string("第7章 灯塔"));
  cell->setTitle(std::nullopt);  // a reused row keeps its name
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->titleLabel()->text(), "第7章 灯塔");
  // Widths are taken from the content view, not the 355 cell frame, because the name's width is
  // worked out from it.
  const double cw = cell->contentView()->bounds().width();

  struct Case {
    int64_t mode;
    bool iconShown;
    double nameWidth;
  };
  // Mode 2 hides the icon and the name gets cw - 40; modes 0 and 1 show it and leave cw - 80.
  for (const Case& c : {Case{2, false, cw - 40}, Case{0, true, cw - 80}, Case{1, true, cw - 80}}) {
    SCOPED_TRACE(c.mode);
    cell->setMode(c.mode);
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(!cell->modeView()->isHidden(), c.iconShown);
    EXPECT_EQ(cell->titleLabel()->frame(), gfx::Rect(20, 10, c.nameWidth, 26));
  }
  // The 44 x 19 icon is centred in the 48-high row: (48 - 19) / 2 = 14.5.
  EXPECT_EQ(cell->modeView()->frame(), gfx::Rect(cw - 54, (48 - 19) / 2.0, 44, 19));
  cell->setMode(0);
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  EXPECT_FALSE(cell->modeView()->image().isEmpty());

  // Grey wins over night and day.
  cell->setBGrayMode(true);
  for (bool night : {false, true}) {
    night ? ReadConfigManager::sharManager().openNeightMode() : ReadConfigManager::sharManager().shutNeightMode();
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->titleLabel()->textColor(), gfx::Color::lightGray());
  }
  // The loop ended in night mode, so the colour below is the night colour without grey.
  cell->setBGrayMode(false);
  cell->setNeedsLayout();
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->titleLabel()->textColor(), gfx::Color::fromRGBA8(0xaf, 0xb7, 0xc5));
  // The config manager is shared, so day mode is restored here.
  ReadConfigManager::sharManager().shutNeightMode();
}

// Creation gives 11 pt, highlight 22 pt, and un-highlighting 16 pt, not the 11 it started with.
TEST_F(Rows, HighlightOnThenOffLeavesThePlainLookNotTheCreationSize) {
  auto cell = std::make_shared<JWBookMarkTitleCell>(ui::TableViewCellStyle::Default, "titleCell");
  EXPECT_DOUBLE_EQ(cell->titleLabel()->font().pointSize(), 11);
  cell->setHeighLight(true);
  EXPECT_DOUBLE_EQ(cell->titleLabel()->font().pointSize(), 22);
  auto on = std::dynamic_pointer_cast<ui::ImageView>(cell->backgroundView());
  ASSERT_NE(on, nullptr);
  cell->setHeighLight(false);
  EXPECT_DOUBLE_EQ(cell->titleLabel()->font().pointSize(), 16);
  auto off = std::dynamic_pointer_cast<ui::ImageView>(cell->backgroundView());
  ASSERT_NE(off, nullptr);
  // Each highlight change installs a new background view rather than changing the old one's image.
  EXPECT_NE(off, on);
  EXPECT_FALSE(off->image().isEmpty());
}

TEST_F(Rows, BookmarkRowShowsNameAndTwoLinesOfThePage) {
  auto cell = std::make_shared<JWBookMarkManageCell>(ui::TableViewCellStyle::Default, "markCell");
  cell->setFrame({0, 0, 355, 100});
  ui().window()->addSubview(cell);
  cell->requestWithTitle("第3章 石桥", "她记得那年夏天潮水很高，孩子们奔跑在石桥上，灯塔守望远方的渔船归来");
  cell->setHeighLight(false);
  cell->layoutIfNeeded();
  // In the 355-wide row the name is inset 10 on each side (335), and the two-line text 20 on each
  // side (315).
  EXPECT_EQ(cell->titleLabel()->frame(), gfx::Rect(10, 10, 335, 25));
  EXPECT_EQ(cell->desLabel()->frame(), gfx::Rect(20, 45, 315, 40));
  EXPECT_EQ(cell->desLabel()->numberOfLines(), 2);
  EXPECT_LE(cell->desLabel()->displayedLines().size(), 2u);
  EXPECT_EQ(cell->titleLabel()->textColor(), gfx::Color::black());
}

TEST_F(Rows, FooterOrnamentSitsByTheScreenWidth) {
  auto cell = std::make_shared<JWBookMarkFooterCell>(ui::TableViewCellStyle::Default, "footerCell");
  // No frame is set on the cell, so the ornament's place follows the 375 screen width: (375 - 33 -
  // 22) / 2 = 160.
  EXPECT_EQ(cell->ornamentView()->frame(), gfx::Rect((375 - 33 - 22) / 2.0, 35, 22, 10));
  EXPECT_FALSE(cell->ornamentView()->image().isEmpty());
}

TEST_F(Rows, ValueBubbleShowsAFractionAsPercentAndCutsALongTitle) {
  // The fraction is multiplied by 100 with two decimals: 0.125 gives "12.50 %".
  EXPECT_EQ(ValueView::percentText(0.125), "12.50 %");
  EXPECT_EQ(ValueView::percentText(0), "0.00 %");
  EXPECT_EQ(ValueView::percentText(1), "100.00 %");

  auto bubble = ValueView::create({0, 0, 160, 80});
  ui().window()->addSubview(bubble);
  bubble->setTitle("第3章", 0.125, 2);
  bubble->layoutIfNeeded();
  EXPECT_EQ(bubble->percentLabel()->text(), "12.50 %");
  EXPECT_EQ(bubble->titleLabel()->textAlignment(), gfx::TextAlignment::Left);
  EXPECT_FALSE(bubble->bgView()->image().isEmpty());
  EXPECT_EQ(bubble->percentLabel()->frame().width(), 50);  // a short title: at least 50

  const std::string longTitle = "第一百二十三章 海风吹过小镇的石桥";
  const double t = gfx::Font::systemFont(16).sizeOf(longTitle).width;
  // The title must be wider than the 96 points left by 32-point margins, or the long-title layout
  // below would not be reached.
  ASSERT_GT(t, 160 - 64);
  bubble->setTitle(longTitle, 0.5, 3);
  bubble->layoutIfNeeded();
  EXPECT_EQ(bubble->titleLabel()->textAlignment(), gfx::TextAlignment::Right);
  EXPECT_EQ(bubble->titleLabel()->frame(), gfx::Rect(32, 16, 160 - 64, 16));
  // With a long title the percent label takes the title's measured width t instead of the 50
  // minimum.
  EXPECT_DOUBLE_EQ(bubble->percentLabel()->frame().width(), t);
  EXPECT_EQ(bubble->bgView()->frame(), gfx::Rect(0, 0, 160, 80));
  // Another mode keeps the picture and the alignment.
  bubble->setTitle("x", 0.2, 1);
  // Right alignment set by the long title stays through a later call with a short one.
  EXPECT_EQ(bubble->titleLabel()->textAlignment(), gfx::TextAlignment::Right);
}

}  // namespace
