// The reading menu, its tool bar, the full-screen contents, day and night, turn modes and
// brightness, and the settings panel with the relayout it starts, driven headless on a
// 320-point-wide screen.
#include <base/TextCodec.h>
#include <gtest/gtest.h>
#include <ui/StatusBar.h>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/OldReadingContentView.h"
#include "Reader/OldReadingSettingView.h"
#include "Reader/ReaderBrightView.h"
#include "Utilites/UIColorEx.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

// Fixture for the menu tests: each test opens a book on a 320x568 screen, and the helpers open the
// menu, open the settings panel and read where the page's first line starts.
class ReaderMenu : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    useScreen(320, 568);
  }
  bool openMaker() {
    book_ = addOnlineBook(kMakerBook);
    return open(*book_);
  }
  void tapMenu() {
    // (160, 284) is the centre of the 320x568 screen, where a tap opens or closes the menu; the
    // half second lets it finish animating.
    ui().tap({160, 284});
    runFor(0.5);
  }
  std::shared_ptr<OldReadingSettingView> openSettings() {
    // The settings button lives on the menu's tool bar, so the menu opens first.
    tapMenu();
    ui().tap(*reader->oldToolBar()->settingBtn());
    runFor(0.4);
    return ui().find<OldReadingSettingView>();
  }
  // Fires the control's touch-up-inside actions directly, with no touch position and no hit test.
  static void press(ui::Control& control) { control.sendActionsForControlEvents(ui::ControlEventTouchUpInside); }
  // The window position of the page's first character.
  int64_t firstChar() const {
    const auto& r = *reader->textReader();
    // firstLineIndex picks the page's first line in the reader's layout, and startPos is that
    // line's window position.
    return r.textLayout().lines()[static_cast<size_t>(r.firstLineIndex())]->startPos;
  }
  bool firstLineHolds(int64_t pos) const {
    const auto& r = *reader->textReader();
    const auto& line = *r.textLayout().lines()[static_cast<size_t>(r.firstLineIndex())];
    // A line's range is at least one character wide, so a line with charCount 0 still holds its
    // own start: startPos 120 with charCount 0 holds 120 only.
    return line.startPos <= pos && pos < line.startPos + std::max<int64_t>(1, line.charCount);
  }
  std::shared_ptr<XRBook> book_;
};

TEST_F(ReaderMenu, MenuTogglesNavigationBarToolBarAndStatusBar) {
  ASSERT_TRUE(openMaker());
  const double h = 568;
  EXPECT_TRUE(ui::StatusBar::shared().isHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  tapMenu();
  EXPECT_TRUE(reader->isManueMode());
  EXPECT_FALSE(ui::StatusBar::shared().isHidden());
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_TRUE(ui().findByText("换源"));
  // The 57-point tool bar sits on the bottom edge when the menu is open: y = 568 - 57 = 511.
  EXPECT_EQ(reader->oldToolBar()->frame(), gfx::Rect(0, h - 57, 320, 57));
  EXPECT_EQ(reader->oldOriginalReadView()->frame(), gfx::Rect(0, 64, 320, 30));
  EXPECT_EQ(reader->oldOriginalReadView()->originalUrlLabel()->text(), chapterLink(kMakerBook, 0));
  EXPECT_EQ(reader->markView()->bookMarkViewMode(), JWBookMarkViewShrunk);
  // The four buttons one gap apart: (320 - 128) / 5 = 38.4.
  reader->oldToolBar()->layoutIfNeeded();
  // Each next x is the previous one plus the 32-point button and one 38.4-point gap: 38.4, 108.8,
  // 179.2, 249.6.
  const struct {
    const std::shared_ptr<ui::Button>& button;
    const char* title;
    double x;
  } buttons[] = {{reader->oldToolBar()->contentBtn(), "目录", 38.4},
                 {reader->oldToolBar()->swapBtn(), "缓存", 108.8},
                 {reader->oldToolBar()->lightModeBtn(), "夜间", 179.2},
                 {reader->oldToolBar()->settingBtn(), "设置", 249.6}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.button->currentTitle(), b.title);
    // A tolerance is needed because 38.4 and its multiples are not exact in binary floating point.
    EXPECT_NEAR(b.button->frame().origin.x, b.x, 1e-9);
    EXPECT_EQ(b.button->frame().size, gfx::Size(32, 32));
  }
  ui().screenshot("reader-menu-open");

  tapMenu();
  EXPECT_FALSE(reader->isManueMode());
  EXPECT_TRUE(ui::StatusBar::shared().isHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  // When closed, the tool bar is parked just below the screen and the original-link bar just above
  // it.
  EXPECT_EQ(reader->oldToolBar()->frame(), gfx::Rect(0, h, 320, 57));
  EXPECT_EQ(reader->oldOriginalReadView()->frame(), gfx::Rect(0, -30, 320, 30));
  EXPECT_EQ(reader->markView()->bookMarkViewMode(), JWBookMarkViewHidden);
}

TEST_F(ReaderMenu, DayNightButtonSwitchesTheModeAndItsTitle) {
  ASSERT_TRUE(openMaker());
  tapMenu();
  ui().tap(*reader->oldToolBar()->lightModeBtn());
  runFor(0.2);
  EXPECT_TRUE(ReadConfigManager::sharManager().isNeightMode());
  EXPECT_EQ(reader->oldToolBar()->lightModeBtn()->currentTitle(), "白天");
  ASSERT_TRUE(reader->ring().current());
  ui().screenshot("reader-menu-night");
  ui().tap(*reader->oldToolBar()->lightModeBtn());
  runFor(0.2);
  EXPECT_FALSE(ReadConfigManager::sharManager().isNeightMode());
  EXPECT_EQ(reader->oldToolBar()->lightModeBtn()->currentTitle(), "夜间");
}

TEST_F(ReaderMenu, FullScreenContentsShowsCachedChaptersAndJumps) {
  ASSERT_TRUE(openMaker());
  tapMenu();
  ui().tap(*reader->oldToolBar()->contentBtn());
  runFor(0.5);
  auto contents = ui().find<OldReadingContentView>();
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->frame(), gfx::Rect(0, 0, 320, 568));
  // The navigation bar is hidden here even though the menu stays open, as the later check shows it
  // back once the contents close.
  EXPECT_TRUE(nav->isNavigationBarHidden());  // the contents cover the page, bar included
  EXPECT_EQ(contents->navBar()->topItem()->title(), book_->bookName());
  // The reader's view has no gesture recognizers while the contents are up, and exactly one again
  // after they close.
  EXPECT_EQ(reader->view()->gestureRecognizers().size(), 0u);
  contents->layoutIfNeeded();
  contents->table()->layoutIfNeeded();
  const gfx::Color theme = *UIColorEx::colorWithHexString("3bb0fa");
  int cachedDots = 0, greyDots = 0;
  // Each row's dot takes the theme colour when its chapter is cached and light grey otherwise;
  // requiring at least one of each keeps a list of one colour from passing.
  for (int row = 0; row < kChapters; ++row) {
    auto cell = std::dynamic_pointer_cast<OldReadingContentCell>(contents->table()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell) << row;
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->titleLabel()->text(), chapterTitle(row));
    const bool cached = reader->textReader()->isChapterSwapAtIndex(row, kMakerBook.bookId);
    EXPECT_EQ(cell->highlightView()->backgroundColor(), cached ? theme : gfx::Color::lightGray()) << row;
    (cached ? cachedDots : greyDots)++;
  }
  EXPECT_GE(cachedDots, 1);
  EXPECT_GE(greyDots, 1);
  ui().screenshot("reader-contents");

  const gfx::Rect row4 = contents->table()->rectForRowAtIndexPath({0, 4});
  // The row's centre is converted to window coordinates, which are what the tap takes.
  ui().tap(contents->table()->convertPointTo({row4.center().x, row4.center().y}, nullptr));
  ASSERT_TRUE(settle());
  runFor(0.5);
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 4);
  EXPECT_EQ(contents->superview(), nullptr);
  EXPECT_EQ(reader->view()->gestureRecognizers().size(), 1u);
  EXPECT_FALSE(nav->isNavigationBarHidden());  // the menu is still open
  EXPECT_EQ(reader->lastReadingChapterIndex(), 4);
}

// A text book without contents entries: the full-screen contents show no row and take the
// chapter of the reader's position as their current one all the same.
TEST_F(ReaderMenu, ContentsWithoutEntriesTakeTheReadersChapter) {
  auto book = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
  ASSERT_TRUE(open(*book));
  ASSERT_TRUE(reader->titleArray().empty());
  // Moving to 60 percent puts the reader in a chapter that need not be the first, which the
  // contents must then take as their current index.
  reader->updateWithPercent(60);
  ASSERT_TRUE(settle());
  tapMenu();
  ui().tap(*reader->oldToolBar()->contentBtn());
  runFor(0.5);
  auto contents = ui().find<OldReadingContentView>();
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->table()->numberOfRowsInSection(0), 0);
  const auto& r = reader->textReader();
  EXPECT_EQ(contents->curIndex(), r->getSectionNum(r->getPercent()));
}

TEST_F(ReaderMenu, TurnModeSwitchAndBrightnessOverlay) {
  ASSERT_TRUE(openMaker());
  auto& config = ReadConfigManager::sharManager();
  const auto before = pageViews();
  // Slide is stored as 1, and the switch rebuilds the pages: every old page view leaves the view.
  reader->changePageAnimation(XRTurnPageAnimationSlide);
  EXPECT_EQ(config.getTurnPageAnimation(), 1);
  for (const auto& old : before) EXPECT_EQ(old->superview(), nullptr);
  EXPECT_TRUE(reader->ring().current());
  // The vertical mode stores itself and brings its scroll view, curl its page-curl controller;
  // an unknown mode changes nothing.
  const struct {
    int64_t mode, stored;
    bool scroll, curl, rebuilt;
  } modes[] = {{0, 0, true, false, true}, {2, 2, false, true, true}, {3, 2, false, true, false}};
  for (const auto& m : modes) {
    const auto cur = reader->ring().current();
    reader->changePageAnimation(static_cast<XRTurnPageAnimation>(m.mode));
    EXPECT_EQ(config.getTurnPageAnimation(), m.stored) << m.mode;
    EXPECT_EQ(reader->scrollTextView() != nullptr, m.scroll) << m.mode;
    EXPECT_EQ(reader->pageControl() != nullptr, m.curl) << m.mode;
    EXPECT_EQ(reader->ring().current() != cur, m.rebuilt) << m.mode;
  }
  reader->changePageAnimation(XRTurnPageAnimationSlide);
  EXPECT_FALSE(reader->pageControl());
  const struct {
    int percent;
    double alpha;
  } levels[] = {{100, 0}, {50, 0.35}, {0, 0.7}, {60, 0.28}};
  for (const auto& l : levels) {
    reader->blView()->setCurBlightPercent(l.percent);
    EXPECT_NEAR(reader->blView()->alpha(), l.alpha, 1e-9) << l.percent;
  }
  // The overlay sits on the window, so it dims everything the reader shows.
  EXPECT_EQ(reader->blView()->superview(), ui().window());
}

TEST_F(ReaderMenu, SettingsPanelBrightnessFontPresetsAndThemes) {
  ASSERT_TRUE(openMaker());
  auto& config = ReadConfigManager::sharManager();
  auto panel = openSettings();
  ASSERT_TRUE(panel);
  ASSERT_TRUE(reader->popupView());
  EXPECT_EQ(panel->superview(), reader->popupView());
  // The 296-point panel rests on top of the 57-point tool bar: y = 568 - 296 - 57 = 215.
  EXPECT_EQ(reader->popupView()->frame(), gfx::Rect(0, 568 - 296 - 57, 320, 296));
  EXPECT_EQ(panel->lastStyleReadBtn(), panel->styleReadTranslationBtn());
  EXPECT_EQ(panel->lastTypesetBtn(), panel->typesetOriginalBtn());
  ui().screenshot("reader-settings");

  // Brightness: the slider runs from 40 to 100; values are truncated.
  auto slider = panel->brightProgressView();
  EXPECT_EQ(slider->minimumValue(), 40);
  EXPECT_EQ(slider->maximumValue(), 100);
  // 79.9 is stored as 79, which by the formula above gives an alpha of 21 * 0.7 / 100 = 0.147.
  slider->setValue(79.9);
  slider->sendActionsForControlEvents(ui::ControlEventValueChanged);
  EXPECT_EQ(config.getBrightPercent(), 79);
  EXPECT_NEAR(reader->blView()->alpha(), 21 * 0.7 / 100, 1e-9);

  // Font size on a phone from 19: 21, ..., 31, then the bigger button is disabled.
  ASSERT_EQ(config.getFontSize(), 19);
  // Six taps of 2 points each take the size from 19 to 31, and the bigger button is checked as
  // enabled before each tap.
  for (int expected = 21; expected <= 31; expected += 2) {
    ASSERT_TRUE(panel->fontBigBtn()->isEnabled());
    ui().tap(*panel->fontBigBtn());
    ASSERT_TRUE(settle());
    EXPECT_EQ(config.getFontSize(), expected);
  }
  EXPECT_FALSE(panel->fontBigBtn()->isEnabled());
  EXPECT_TRUE(panel->fontSmallBtn()->isEnabled());
  ui().tap(*panel->fontSmallBtn());
  ASSERT_TRUE(settle());
  // One step smaller gives 29 and enables the bigger button again.
  EXPECT_EQ(config.getFontSize(), 29);
  EXPECT_TRUE(panel->fontBigBtn()->isEnabled());
  ui().screenshot("reader-settings-font-29");

  // Presets: "together" is style 2; the chosen button takes no touches until another is chosen.
  press(*panel->typesetTogetherBtn());
  ASSERT_TRUE(settle());
  EXPECT_EQ(config.getLayoutStyle(), 2);
  EXPECT_TRUE(panel->typesetTogetherBtn()->isSelected());
  EXPECT_FALSE(panel->typesetTogetherBtn()->isUserInteractionEnabled());
  EXPECT_FALSE(panel->typesetOriginalBtn()->isSelected());
  EXPECT_TRUE(panel->typesetOriginalBtn()->isUserInteractionEnabled());

  // Themes by tag: 1501 white is theme 3, 1502 yellow 4, 1503 blue 1, 1504 green 2.
  const std::pair<std::shared_ptr<ui::Button>, int64_t> themes[] = {{panel->styleBackgroundWhiteBtn(), 3},
                                                                    {panel->styleBackgroundYellowBtn(), 4},
                                                                    {panel->styleBackgroundBlueBtn(), 1},
                                                                    {panel->styleBackgroundGreenBtn(), 2}};
  for (const auto& [button, index] : themes) {
    press(*button);
    EXPECT_EQ(ReadThemeManager::shareManager().getCurrentThemIndex(), index) << button->tag();
    // The panel keeps the last pressed theme button so it can mark which one is chosen.
    EXPECT_EQ(panel->lastStyleBackgroundBtn(), button);
  }
  // In night mode a theme brings the day back and the panel stays open.
  config.openNeightMode();
  press(*panel->styleBackgroundWhiteBtn());
  EXPECT_FALSE(config.isNeightMode());
  // The day-mode title is shown again, so the tool bar follows the mode change made by the theme
  // press.
  EXPECT_EQ(reader->oldToolBar()->lightModeBtn()->currentTitle(), "夜间");
  EXPECT_TRUE(reader->popupView());

  // "平移" is chosen already; "仿真" brings the curl, "平移" takes it away again.
  EXPECT_FALSE(panel->styleReadTranslationBtn()->isUserInteractionEnabled());
  press(*panel->styleReadSimulatedBtn());
  EXPECT_EQ(config.getTurnPageAnimation(), 2);
  EXPECT_TRUE(reader->pageControl());
  press(*panel->styleReadTranslationBtn());
  EXPECT_EQ(config.getTurnPageAnimation(), 1);
  EXPECT_FALSE(reader->pageControl());
}

TEST_F(ReaderMenu, PopupCallsReachTheToolBarAndAReplacedPopupLeavesTheNewOneInPlace) {
  ASSERT_TRUE(openMaker());
  tapMenu();
  // Called directly with the menu open; a second call during the first popup's animation replaces
  // it.
  reader->oldReadingSettingClicked();
  runFor(0.4);
  auto first = reader->popupView();
  ASSERT_TRUE(first);
  reader->oldReadingSettingClicked();
  auto second = reader->popupView();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  // The tool bar takes no touches while the popups change over, and takes them again once the old
  // one has gone.
  EXPECT_FALSE(reader->oldToolBar()->isUserInteractionEnabled());
  runFor(0.5);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(reader->popupView(), second);
  EXPECT_TRUE(reader->oldToolBar()->isUserInteractionEnabled());
  // A touch on the panel keeps it; one on the page above closes it.
  ui().tap({160, 568 - 57 - 10});
  runFor(0.5);
  EXPECT_EQ(reader->popupView(), second);
  // A touch on the page above the panel blocks the tool bar from touch-down until the panel has
  // closed.
  ui().touchDown({160, 100});
  EXPECT_FALSE(reader->oldToolBar()->isUserInteractionEnabled());
  ui().touchUp({160, 100});
  runFor(0.5);
  EXPECT_FALSE(reader->popupView());
  EXPECT_EQ(second->superview(), nullptr);
  EXPECT_TRUE(reader->oldToolBar()->isUserInteractionEnabled());
  EXPECT_TRUE(reader->isManueMode());  // the touch did not reach the page
}

TEST_F(ReaderMenu, RelayoutKeepsThePagesFirstCharacterAndDoesNotCreep) {
  ASSERT_TRUE(openMaker());
  // Three forward turns, so the first character measured is well past the book's start.
  for (int i = 0; i < 3; ++i) {
    ui().tap({300, 300});
    settle();
  }
  const int64_t first = firstChar();
  auto panel = openSettings();
  ASSERT_TRUE(panel);
  // Each round grows the font and then shrinks it: after growing, the first line only has to
  // contain the character; after shrinking, it must start exactly there again, so repeated rounds
  // cannot drift.
  for (int round = 0; round < 3; ++round) {
    ui().tap(*panel->fontBigBtn());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(firstLineHolds(first)) << round;
    ui().tap(*panel->fontSmallBtn());
    ASSERT_TRUE(settle());
    EXPECT_EQ(firstChar(), first) << round;
  }
  press(*panel->typesetLooselyBtn());
  ASSERT_TRUE(settle());
  EXPECT_TRUE(firstLineHolds(first));
  // The ring's current page must show the same first line that the reader's layout reports.
  EXPECT_EQ(reader->ring().current()->customTextView()->lines().front()->startPos, firstChar());
}

}  // namespace
