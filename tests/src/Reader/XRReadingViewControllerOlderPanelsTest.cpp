// The reading screen's handlers of the older panels, on the real controller against the
// loopback stand-in: panels open at their frames, choices reach the settings, the spacing row
// and the skin panel behave, and bookmarks are added, listed, jumped to and deleted.
#include <gtest/gtest.h>

#include <algorithm>

#include "OlderPanels/Bookmarks/JWBookMarkManageViewController.h"
#include "OlderPanels/Gallery/QGPhotoBrowser.h"
#include "OlderPanels/Panels/ASMoreSettingView.h"
#include "ReadCore/Config/JWFontManager.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/DrawAddMarkView.h"
#include "Shell/Registration.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "src/Reader/ReaderTestSupport.h"
#include "Utilites/NotificationNames.h"
#include "ui/StatusBar.h"

namespace {

using namespace readertest;
using gfx::Rect;

// Fixture over ReaderTest for the older panels: it opens the maker's book with the older tool bar
// installed, reads back whatever the reader has popped up and where, turns a view into a tap
// point, and lists the bookmarks saved for the opened book.
class ReaderOlderPanels : public ReaderTest {
 protected:
  // Adds and opens the maker's online book, then installs the older tool bar and lays the window
  // out so its buttons have real frames before a test taps their middles. It returns false only
  // when opening fails, and book_ is set either way.
  bool openMaker() {
    book_ = addOnlineBook(kMakerBook);
    if (!open(*book_)) return false;
    reader->installOlderToolBar();
    ui().window()->layoutIfNeeded();
    return true;
  }
  // Null when no pop-up is up, so tests can assert that a panel is open; poppedFrame below
  // dereferences it unchecked and must only follow a passing check of popped().
  std::shared_ptr<ui::View> popped() const {
    return reader->popupView() ? reader->popupView()->contentView() : nullptr;
  }
  // The popped panel's frame in the reading screen's coordinates.
  Rect poppedFrame() const { return popped()->convertRectTo(popped()->bounds(), reader->view().get()); }
  // Converts the view's bounds into window coordinates and returns their centre, the point
  // ui().tap takes; a 40 by 40 button whose window origin is (100, 600) gives (120, 620).
  gfx::Point middle(const ui::View& v) {
    const Rect r = v.convertRectTo(v.bounds(), ui().window().get());
    return {r.midX(), r.midY()};
  }
  // Reads the list ReadBehaveManager keeps for book_'s path, so openMaker must have run first; a
  // null list comes back as an empty vector, so size checks hold before the first bookmark exists.
  std::vector<std::shared_ptr<JWBookMark>> marks() {
    auto list = ReadBehaveManager::shareManager().getMarkArray(book_->bookPath(), true);
    return list ? *list : std::vector<std::shared_ptr<JWBookMark>>{};
  }
  // Set by openMaker and read by marks() and the bookmark tests.
  std::shared_ptr<XRBook> book_;
};

// Each bar button must open its own panel, set curSettingMode to the button's number and place the
// panel at a fixed frame on a 375 by 667 screen.
TEST_F(ReaderOlderPanels, ToolBarOpensEachPanelAtItsFrame) {
  useScreen(375, 667);  // screen class 6
  ASSERT_TRUE(openMaker());
  auto bar = reader->olderToolBar();
  ASSERT_TRUE(bar);
  // The bar lies flush with the bottom at height 47: y = 667 - 47 = 620.
  EXPECT_EQ(bar->frame(), Rect(0, 667 - 47, 375, 47));
  struct Case {
    std::shared_ptr<ui::Button> button;
    int64_t mode;
    Rect frame;
  };
  // The more panel's frame is written against the screen's edges: x = 375 - 252 = 123 and y = 667
  // - 287 = 380.
  for (const auto& c :
       {Case{bar->fontButton(), 1, Rect(6, 480, 217, 139)}, Case{bar->brightButton(), 2, Rect(86, 480, 217, 139)},
        Case{bar->moreButton(), 3, Rect(375 - 252, 667 - 287, 230, 239)}}) {
    // Closes the previous case's panel and lets its animation end, so each tap opens a fresh
    // pop-up; on the first pass there is nothing to close.
    reader->dismissPopView();
    runFor(0.4);
    ui().tap(middle(*c.button));
    runFor(0.4);
    ASSERT_TRUE(popped()) << c.mode;
    EXPECT_EQ(reader->curSettingMode(), c.mode);
    EXPECT_EQ(poppedFrame(), c.frame) << c.mode;
    ui().screenshot("older-panel-" + std::to_string(c.mode));
  }
  // The bookmark panel is opened through markAction rather than a bar button; its top is 667 - 145
  // = 522.
  reader->markAction();
  runFor(0.4);
  EXPECT_TRUE(std::dynamic_pointer_cast<JWMarkSettingView>(popped()));
  EXPECT_EQ(poppedFrame(), Rect(65, 667 - 145, 200, 105));
  ui().screenshot("older-panel-mark");
}

// Calls the reader's delegate handlers directly with freshly made panels, with no pop-up involved;
// settle() waits for the relayout each font change starts before the setting is read.
TEST_F(ReaderOlderPanels, PanelChoicesReachTheSettings) {
  useScreen(375, 667);
  ASSERT_TRUE(openMaker());
  auto& config = ReadConfigManager::sharManager();
  auto font = ASFontSettingView::create(reader->fontPanelFrame());
  reader->asFontSettingViewFontSizeClicked(*font, 22);
  ASSERT_TRUE(settle());
  EXPECT_EQ(config.getFontSize(), 22);
  reader->asFontSettingViewFontSizeClicked(*font, 20);
  ASSERT_TRUE(settle());
  // A size that is not one of the presets leaves the font at 22.
  EXPECT_EQ(config.getFontSize(), 22) << "only the three presets";
  // Steps stop at the phone's limit and tell the panel.
  config.setFontSizeTo(30);
  reader->asFontSettingViewFontIncreased(*font, true);
  ASSERT_TRUE(settle());
  EXPECT_EQ(config.getFontSize(), 32);
  EXPECT_FALSE(font->increaseBtn()->isEnabled());
  reader->asFontSettingViewFontIncreased(*font, true);
  ASSERT_TRUE(settle());
  EXPECT_EQ(config.getFontSize(), 32);

  auto bright = ASBrightSettingView::create(reader->brightPanelFrame());
  // 57.9 is stored as 57: the fraction is dropped, not rounded.
  reader->asBrightSettingViewBrightValue(*bright, 57.9);
  EXPECT_EQ(config.getBrightPercent(), 57);

  auto more = ASMoreSettingView::create(reader->morePanelFrame());
  reader->settingViewPageAnimationSelected(*more, XRTurnPageAnimationScroll);
  ASSERT_TRUE(settle());
  EXPECT_EQ(int(config.getTurnPageAnimation()), 0);
  // Layout style 2 sets the line spacing to 8 as well as storing the style.
  reader->settingViewLayoutStyleSelected(*more, 2);
  ASSERT_TRUE(settle());
  EXPECT_EQ(config.config().lineSpacing, 8);
  EXPECT_EQ(config.getLayoutStyle(), 2);
  reader->settingViewFontSizeType(*more, 0);
  ASSERT_TRUE(settle());
  EXPECT_EQ(config.getFontSize(), 19);
  // After three relayouts in a row the page ring still has a current page.
  EXPECT_TRUE(reader->ring().current()) << "the pages are back after every relayout";
}

// Alternates the paragraph row between 3 and 1 three times against the starting line spacing: with
// a start of 10 the spacing reads 7, then 10, on every round, so nothing accumulates.
TEST_F(ReaderOlderPanels, ParagraphRowSwitchesWithoutDriftAndUnderlineOnlyRedraws) {
  useScreen(320, 568);
  ASSERT_TRUE(openMaker());
  auto& config = ReadConfigManager::sharManager();
  const int before = config.config().lineSpacing;
  auto panel = JWFontSettingView::create(Rect(0, 200, 320, 260));
  panel->setDelegate(reader);
  for (int round = 0; round < 3; ++round) {
    reader->segmentControlClickedAtIndex(*panel->paragraphControl(), 3);
    EXPECT_EQ(config.config().lineSpacing, before - 3) << round;
    EXPECT_EQ(config.getParagraphSpacing(), 1);
    reader->segmentControlClickedAtIndex(*panel->paragraphControl(), 1);
    EXPECT_EQ(config.config().lineSpacing, before) << round;
    EXPECT_EQ(config.getParagraphSpacing(), 0);
  }
  // Choosing 3 twice subtracts once: the spacing stays at before - 3, not before - 6.
  reader->segmentControlClickedAtIndex(*panel->paragraphControl(), 3);
  reader->segmentControlClickedAtIndex(*panel->paragraphControl(), 3);
  EXPECT_EQ(config.config().lineSpacing, before - 3) << "the same choice again moves nothing";
  EXPECT_TRUE(reader->ring().current());

  // The font row's fourth choice sets size 22; the page taken after it is the reference for the
  // underline check.
  reader->segmentControlClickedAtIndex(*panel->fontSegmentControl(), 3);
  EXPECT_EQ(config.getFontSize(), 22);
  auto page = reader->ring().current();
  reader->segmentControlClickedAtIndex(*panel->lineSegmentControl(), 3);
  EXPECT_TRUE(config.isUnderLine());
  // Same page object: the underline choice redraws the pages it has instead of building new ones.
  EXPECT_EQ(reader->ring().current(), page) << "underline redraws the same pages";
}

// Night mode and underline are switched off first so each tap starts from a known state. The skin
// panel is added straight to the window, not popped, so real taps reach its segment buttons.
TEST_F(ReaderOlderPanels, SkinPanelAndThemeButtonSwitchNightModeAndLeaveTheUnderline) {
  useScreen(320, 568);
  ASSERT_TRUE(openMaker());
  auto& config = ReadConfigManager::sharManager();
  config.shutNeightMode();
  config.shutUnderLine();
  auto skin = JWSkinSettingView::create(Rect(0, 200, 300, 80));
  skin->setDelegate(reader);

  ui().window()->addSubview(skin);
  ui().window()->layoutIfNeeded();
  ui().tap(middle(*skin->nightThemeSegmentControl()->leftButton()));  // 夜间模式
  EXPECT_TRUE(config.isNeightMode());
  EXPECT_FALSE(config.isUnderLine());
  ui().tap(middle(*skin->nightThemeSegmentControl()->rightButton()));  // 白天模式
  EXPECT_FALSE(config.isNeightMode());
  EXPECT_FALSE(config.isUnderLine());

  // The tool bar's theme button flips night mode on each tap.
  ui().tap(middle(*reader->olderToolBar()->themeButton()));
  EXPECT_TRUE(config.isNeightMode());
  ui().tap(middle(*reader->olderToolBar()->themeButton()));
  EXPECT_FALSE(config.isNeightMode());
}

// Opens the font panel from the bar and checks the reader's picker data source: the system font
// first, the add-font entry last, the first one outlined, and items at least 44 wide.
TEST_F(ReaderOlderPanels, ItemPickersListFontsAndThemesAndThemesLeaveNight) {
  useScreen(375, 667);
  ASSERT_TRUE(openMaker());
  auto& config = ReadConfigManager::sharManager();
  ui().tap(middle(*reader->olderToolBar()->fontButton()));
  runFor(0.4);
  const int64_t fonts = reader->numberOfItem();
  ASSERT_GE(fonts, 2);
  EXPECT_EQ(reader->itemAtIndex(0)->currentTitle(), "系统字体");
  EXPECT_EQ(reader->itemAtIndex(fonts - 1)->currentTitle(), "添加字体");
  EXPECT_EQ(reader->curItemIndex(), 0);
  EXPECT_GE(reader->sizeOfItemAtIndex(0).width, 44);

  // "添加字体" closes the pop-up and keeps the font.
  const std::string fontBefore = config.getFontName();
  // The add-font entry is the last index; picking it closes the pop-up within 0.5 s and leaves the
  // configured font name unchanged.
  auto panel = std::dynamic_pointer_cast<ASFontSettingView>(popped());
  ASSERT_TRUE(panel);
  reader->itemPickerItemClickedAtIndex(*panel->fontPicker(), fonts - 1);
  runFor(0.5);
  EXPECT_FALSE(reader->popupView());
  EXPECT_EQ(config.getFontName(), fontBefore);

  // With night mode on, the theme picker lists one theme fewer than the theme manager has and
  // outlines none (-1). Picking picker item 1 turns night mode off and selects theme 2, so the
  // picker's index runs one below the manager's here.
  config.openNeightMode();
  ui().tap(middle(*reader->olderToolBar()->brightButton()));
  runFor(0.4);
  EXPECT_EQ(reader->curItemIndex(), -1) << "night mode outlines no theme";
  EXPECT_EQ(reader->numberOfItem(), ReadThemeManager::shareManager().numberOfThemes() - 1);
  auto bright = std::dynamic_pointer_cast<ASBrightSettingView>(popped());
  ASSERT_TRUE(bright);
  reader->itemPickerItemClickedAtIndex(*bright->themePicker(), 1);
  EXPECT_FALSE(config.isNeightMode());
  EXPECT_EQ(ReadThemeManager::shareManager().curThemeIndex(), 2);
  EXPECT_EQ(reader->curItemIndex(), 1);
}

// A font picked in the font panel's picker shows at once on the open page, and on the pages
// turned to after it, without a new layout: the page keeps its first character and its lines.
TEST_F(ReaderOlderPanels, APickedFontShowsAtOnceOnTheSameLines) {
  // The fixture font is copied into the font manager's local directory and registered before the
  // book opens, so the manager lists it first ("Smiley Sans" at index 0); picker item 1 then
  // selects it, since picker item 0 is the system font.
  useScreen(375, 667);
  const auto file =
      std::filesystem::path(JWFontManager::sharedManager().localTtfDirectory()) / "SmileySans-Oblique.ttf";
  std::filesystem::copy_file(fixture("fonts/SmileySans-Oblique.ttf"), file);
  ASSERT_TRUE(JWFontManager::sharedManager().addFontWithFile(file.string()));
  ASSERT_TRUE(openMaker());
  // Turns to the second page, so the check runs on a page other than the book's first.
  tapNext();
  // face reads the font name from the current page's layout geometry; starts collects each
  // laid-out line's start position, so unchanged starts mean the lines were not laid out again.
  auto face = [&] { return reader->ring().current()->customTextView()->page().geometry.fonts->font.fontName(); };
  auto starts = [&] {
    std::vector<int64_t> out;
    for (const auto& line : reader->ring().current()->customTextView()->lines()) out.push_back(line->startPos);
    return out;
  };
  const std::string before = face();
  const std::u16string text = pageText();
  const std::vector<int64_t> lines = starts();
  ui().tap(middle(*reader->olderToolBar()->fontButton()));
  runFor(0.4);
  auto panel = std::dynamic_pointer_cast<ASFontSettingView>(popped());
  ASSERT_TRUE(panel);
  ASSERT_EQ(JWFontManager::sharedManager().getFontAtIndex(0), "Smiley Sans");
  reader->itemPickerItemClickedAtIndex(*panel->fontPicker(), 1);
  ASSERT_TRUE(settle());
  EXPECT_EQ(ReadConfigManager::sharManager().getFontName(), "Smiley Sans");
  EXPECT_EQ(reader->curItemIndex(), 1);
  EXPECT_NE(face(), before);
  EXPECT_NE(face().find("Smiley Sans"), std::string::npos) << face();
  EXPECT_EQ(pageText(), text);
  EXPECT_EQ(starts(), lines);
  ui().screenshot("older-reader-font-picked");
  reader->dismissPopView();
  runFor(0.5);
  // After the panel closes, a turn shows whether pages made after the pick also use the new font.
  tapNext();
  EXPECT_NE(face().find("Smiley Sans"), std::string::npos) << "the next page draws in it too";
}

// A tap on the page that closes a panel only closes it: the page stays and no menu opens, on a
// small phone, a phone and the pad, whether the tap falls where it would turn back or where it
// would open the menu.
class ReaderOlderPanelsSized : public ReaderOlderPanels, public ::testing::WithParamInterface<gfx::Size> {};

// On each screen size, two turns forward first leave a page behind the current one, so a wrongly
// taken turn back would change the text. Every panel is then closed by a tap at 30% height, once
// at x 20 where a turn back would fall and once in the middle where the menu would open.
TEST_P(ReaderOlderPanelsSized, TheTapThatClosesAPanelNeitherTurnsThePageNorOpensTheMenu) {
  const gfx::Size size = GetParam();
  useScreen(size.width, size.height);
  ASSERT_TRUE(openMaker());
  for (int i = 0; i < 2; ++i) {
    ui().tap({size.width - 20, size.height / 2});
    ASSERT_TRUE(settle());
  }
  const std::u16string page = pageText();
  ASSERT_FALSE(page.empty());
  const gfx::Rect b = reader->view()->bounds();
  struct Panel {
    const char* name;
    std::function<void()> open;
  };
  const std::vector<Panel> panels = {
      {"bookmark", [&] { reader->markAction(); }},
      {"older font",
       [&] {
         // The older font panel is centred across the screen and sits above the 47-high bar: on
         // 375 by 667 its top is 667 - 47 - 270 = 350.
         auto panel = JWFontSettingView::create(gfx::Rect((b.width() - 300) / 2, b.height() - 47 - 270, 300, 270));
         panel->setSettingViewType(2);
         panel->setDelegate(reader);
         reader->popContentView(panel, reader->view());
       }},
      {"skin",
       [&] {
         // The skin panel is centred the same way; on 375 by 667 its top is 667 - 47 - 95 = 525.
         auto panel = JWSkinSettingView::create(gfx::Rect((b.width() - 260) / 2, b.height() - 47 - 95, 260, 95));
         panel->setSettingViewType(3);
         panel->setDelegate(reader);
         reader->popContentView(panel, reader->view());
       }},
      {"AS font", [&] { ui().tap(middle(*reader->olderToolBar()->fontButton())); }},
  };
  for (const auto& panel : panels) {
    for (const gfx::Point at : {gfx::Point{20, size.height * 0.3}, gfx::Point{size.width / 2, size.height * 0.3}}) {
      SCOPED_TRACE(std::string(panel.name) + " closed at x " + std::to_string(int(at.x)));
      panel.open();
      runFor(0.4);
      ASSERT_TRUE(reader->popupView());
      ui().tap(at);
      ASSERT_TRUE(settle());
      runFor(0.5);
      EXPECT_FALSE(reader->popupView());
      EXPECT_EQ(pageText(), page);
      EXPECT_FALSE(reader->isManueMode());
    }
  }
}

// Runs the suite on a small phone, a phone and the pad, each named by its size, such as "375x667".
INSTANTIATE_TEST_SUITE_P(Screens, ReaderOlderPanelsSized,
                         ::testing::Values(gfx::Size{320, 480}, gfx::Size{375, 667}, gfx::Size{768, 1024}),
                         [](const ::testing::TestParamInfo<gfx::Size>& info) {
                           return std::to_string(int(info.param.width)) + "x" + std::to_string(int(info.param.height));
                         });

// manageBookMark presents nothing while the book has no bookmarks. In the bookmark panel the add
// button toggles: the first tap saves a mark for the current page and the panel reports it, the
// second removes it again.
TEST_F(ReaderOlderPanels, BookmarkPanelAddsAndRemovesTheCurrentPagesBookmark) {
  useScreen(375, 667);
  ASSERT_TRUE(openMaker());
  reader->manageBookMark();
  EXPECT_FALSE(nav->presentedViewController()) << "a book without bookmarks gets the toast";
  reader->markAction();
  runFor(0.4);
  auto panel = std::dynamic_pointer_cast<JWMarkSettingView>(popped());
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isHaveMark());
  ui().tap(middle(*panel->addMarkButton()));
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_TRUE(reader->curPageHaveBookMark());
  EXPECT_TRUE(panel->isCurPageHaveMark());
  EXPECT_TRUE(panel->isHaveMark());
  ui().tap(middle(*panel->addMarkButton()));
  EXPECT_TRUE(marks().empty());
  EXPECT_FALSE(panel->isCurPageHaveMark());
}

// Bookmarks in chapters 1, 3 and 4; the last two carry the same words.
void saveNamesakes(const std::string& path) {
  // The position is the chapter number and the offset 0; chapters 3 and 4 share their words, so a
  // delete that finds its mark by name would hit chapter 3's mark instead of chapter 4's.
  const std::vector<std::pair<int, std::string>> made{{1, "海风吹过"}, {3, "潮水很高"}, {4, "潮水很高"}};
  for (const auto& [chapter, words] : made) {
    auto mark = std::make_shared<JWBookMark>();
    mark->setPos(uint64_t(chapter));
    mark->setOffset(0);
    mark->setName(words);
    mark->setSection(chapterTitle(chapter));
    ReadBehaveManager::shareManager().saveBookMark(mark, path, true);
  }
}

// Switches the side panel to its bookmark tab (type 2) and deletes row 2, chapter 4's mark;
// positions 1 and 3 must remain, which fails if the first mark with the same words is removed
// instead.
TEST_F(ReaderOlderPanels, SidePanelDeletesTheRowsOwnBookmarkNotTheFirstNamesake) {
  useScreen(375, 667);
  ASSERT_TRUE(openMaker());
  saveNamesakes(book_->bookPath());
  reader->titleTapViewTypeButtonClicked(*reader->markView()->tapView(), 2);
  auto& table = *reader->markView()->titleTable();
  reader->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, {0, 2});
  auto left = marks();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0]->pos(), 1u);
  EXPECT_EQ(left[1]->pos(), 3u);
}

// The manager lists all three marks, deletes the chosen one of the two namesakes, toggles editing
// and back, then jumps through the row that now holds chapter 3.
TEST_F(ReaderOlderPanels, BookmarkManagerListsJumpsAndDeletesTheChosenOfTwoNamesakes) {
  useScreen(375, 667);
  ASSERT_TRUE(openMaker());
  saveNamesakes(book_->bookPath());
  reader->manageBookMark();
  runFor(0.5);
  auto manager = std::dynamic_pointer_cast<JWBookMarkManageViewController>(nav->presentedViewController());
  ASSERT_TRUE(manager);
  auto table = manager->manageView()->markTable();
  EXPECT_EQ(table->numberOfRowsInSection(0), 3);
  ui().window()->layoutIfNeeded();
  EXPECT_TRUE(ui().findByText(chapterTitle(3)));
  EXPECT_TRUE(ui().findByText("书签管理"));
  ui().screenshot("older-bookmark-manager");

  // Deleting the third row removes the third bookmark, not the first of its name.
  manager->tableViewCommitEditingStyleForRowAtIndexPath(*table, ui::TableViewCellEditingStyle::Delete, {0, 2});
  auto left = marks();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1]->pos(), 3u);
  // The manager's own array shrinks with the store, so its table stays in step.
  EXPECT_EQ(manager->bookMarkArray().size(), 2u);

  // Editing: the back button is off and the edit button reads 完成.
  manager->rightAction();
  EXPECT_FALSE(manager->manageView()->backButton()->isEnabled());
  EXPECT_EQ(manager->manageView()->editButton()->currentTitle(), "完成");
  // A second rightAction leaves editing before the row is selected.
  manager->rightAction();

  // A jump runs on the worker and closes the page when it ends.
  int updates = 0;
  // The token must stay alive until the end of the test, or the observer would stop counting
  // bookmark updates.
  auto watch = base::NotificationCenter::defaultCenter().addObserver(notify::kBookmarkUpdate, nullptr,
                                                                     [&](const base::Notification&) { ++updates; });
  // After the delete, row 1 holds the chapter 3 mark.
  manager->tableViewDidSelectRowAtIndexPath(*table, {0, 1});
  // Checked straight after selection and before settle(), while the jump still runs off the main
  // thread.
  EXPECT_TRUE(reader->isWorking()) << "the jump is not run on the main thread";
  ASSERT_TRUE(settle());
  runFor(0.6);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_EQ(reader->textReader()->getVisiableSection(), 3);
}

TEST_F(ReaderOlderPanels, GalleryNamesItsPhotosByScreenAndPushesTheRegisteredBrowser) {
  useScreen(375, 667);
  ASSERT_TRUE(openMaker());
  std::vector<std::string> handed;
  std::string back;
  // The factory records the names and back title it is handed and returns a plain view controller,
  // so the push is observed without a real browser.
  XRReadingViewController::setPhotoBrowserFactory(
      [&](const std::vector<std::string>& names, const std::string& title, std::function<void()>) {
        handed = names;
        back = title;
        return XRReadingViewController::PhotoBrowserPage{std::make_shared<ui::ViewController>(), nullptr};
      });
  reader->gotoPhotoBlowser();
  // Cleared before any assertion, so a failing ASSERT cannot leave the factory installed for later
  // tests.
  XRReadingViewController::setPhotoBrowserFactory(nullptr);
  // Twenty-five photo names are expected; indexes 0, 1 and 14 show that some names take the "n_n"
  // form and others a bare number.
  ASSERT_EQ(handed.size(), 25u);
  EXPECT_EQ(handed[0], "1_1");
  EXPECT_EQ(handed[1], "2");
  EXPECT_EQ(handed[14], "15_15");
  EXPECT_EQ(back, chapterTitle(0));
  // The returned page was pushed on top of the reader: two controllers on the stack.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

// Uses the application's registered gallery. The next page is captured before opening, to follow
// where it is moved when the gallery opens and where it is put back when the gallery closes.
TEST_F(ReaderOlderPanels, TheGalleryShowsTheBarsHoldsTheNextPageAsideAndPutsItBackWhenItCloses) {
  useScreen(375, 667);
  registerImplementations();  // the application's own gallery
  JWNetworkStatusManagement::setStatusReader([] { return 2u; });
  ASSERT_TRUE(openMaker());
  ASSERT_TRUE(settle());
  auto next = reader->ring().next();
  ASSERT_TRUE(next);
  ASSERT_EQ(next->superview(), reader->view());
  auto& statusBar = ui::StatusBar::shared();

  reader->gotoPhotoBlowser();
  auto browser = std::dynamic_pointer_cast<QGPhotoBrowser>(nav->topViewController());
  ASSERT_TRUE(browser);
  // A weak pointer observes the photo source without keeping it alive, so its expiry later shows
  // that nothing else still holds it.
  std::weak_ptr<void> photos = reader->photoSource();
  ASSERT_FALSE(photos.expired());
  EXPECT_EQ(browser->numberOfPhotos(), 25u);
  EXPECT_EQ(browser->backButtonTitle(), chapterTitle(0));
  // 0.1 s after the push the bars show; the next page stays until 0.5 s.
  runFor(0.15);
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_FALSE(statusBar.isHidden());
  EXPECT_EQ(next->superview(), reader->view());
  // By 0.6 s after the push the reader has moved the next page into tmpTextView and taken it off
  // the view.
  runFor(0.45);
  EXPECT_EQ(reader->tmpTextView(), next);
  EXPECT_FALSE(next->superview());
  ui().screenshot("reader-gallery-open");

  // Closed: the bars go at once, the next page is back below the pull-down mark 0.2 s later,
  // and the browser's photos are let go with the browser.
  nav->popViewControllerAnimated(true);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_TRUE(statusBar.isHidden());
  EXPECT_EQ(reader->tmpTextView(), next);
  runFor(0.6);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_TRUE(statusBar.isHidden());
  EXPECT_FALSE(reader->tmpTextView());
  EXPECT_EQ(reader->ring().next(), next);
  ASSERT_EQ(next->superview(), reader->view());
  const auto& layers = reader->view()->subviews();
  // Gives a view's index among the reader view's subviews; a lower index lies beneath, which is
  // how the next page is shown to be below the add-mark view.
  auto at = [&](const ui::View* v) {
    return std::find_if(layers.begin(), layers.end(), [&](const auto& s) { return s.get() == v; }) - layers.begin();
  };
  EXPECT_LT(at(next.get()), at(reader->addMarkView().get()));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // The reader keeps no browser once it is popped, so dropping the test's own reference must
  // release the photos.
  EXPECT_FALSE(reader->browser());
  browser.reset();
  EXPECT_TRUE(photos.expired()) << "the closed gallery's photos are still kept";
  ui().screenshot("reader-gallery-closed");
}

}  // namespace
