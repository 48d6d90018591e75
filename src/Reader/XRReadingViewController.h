#pragma once
// The reading screen: one controller per open book. It opens the book on a worker behind the
// busy indicator (at the saved position), shows the page between its two neighbours (the
// three-page ring), turns pages on taps in the page zones, fetching an online book's
// uncached next chapter on a worker, keeps the time, battery and percent on each page's
// status line, and saves the position and progress on leaving and on going to the
// background. Shelves present it in a navigation controller of its own (bPush NO).
//
// Threads: everything here runs on the main thread except the one worker block at a time
// (opening, fetching a chapter for the next or previous page, a jump), which holds the
// controller until it has handed back to the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OlderPanels/Bookmarks/JWMarkSettingView.h"
#include "OlderPanels/Panels/ASMoreSettingView.h"
#include "OlderPanels/Panels/JWBaseSettingView.h"
#include "OlderPanels/Panels/JWToolBarView.h"
#include "Reader/JWPercentView.h"
#include "Reader/JWPopupView.h"
#include "Reader/OldReadingContentView.h"
#include "Reader/OldReadingOriginalUrlReadView.h"
#include "Reader/OldReadingSettingView.h"
#include "Reader/OldReadingToolBar.h"
#include "Reader/OlderReadingPanels.h"
#include "Reader/PageBookmarks.h"
#include "Reader/PageRing.h"
#include "Reader/PageTurn.h"
#include "Reader/ReadingClock.h"
#include "Reader/ReadingLifecycle.h"
#include "Reader/ReadingMenu.h"
#include "Reader/ReadingOnlineActions.h"
#include "Reader/ReadingSession.h"
#include "Reader/ReadingSidePanel.h"
#include "Reader/XRChapterStatistics.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "ui/GestureRecognizer.h"
#include "ui/ViewController.h"

class BookMarkLogoView;
class DrawAddMarkView;
class JWBookMark;
class JWBookMarkView;
class JWBookTitle;
class JWMainBackView;
class OLBookSourceView;
class ReaderBrightView;
class ReadingLook;
class ScrollTextView;
class TextReader;
class TitleTapView;
class XRBook;
class XRPageModel;
class XRReaderAdSlot;
class XRReadingView;
class ZSBookSource;
struct LookChange;
namespace ui {
class Button;
class ImageView;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui

class XRReadingViewController : public ui::ViewController,
                                public ui::GestureRecognizerDelegate,
                                public JWPercentViewDelegate,
                                public OldReadingToolBarDelegate,
                                public OldReadingOriginalUrlReadViewDelegate,
                                public OldReadingContentViewDelegate,
                                public OldReadingSettingViewDelegate,
                                public JWPopupViewDelegate,
                                public JWToolBarViewDelegate,
                                public ASFontSettingViewDelegate,
                                public ASBrightSettingViewDelegate,
                                public ASMoreSettingDelegate,
                                public JWFontSettingViewDelegate,
                                public JWMarkSettingViewDelegate {
 public:
  static constexpr const char* kLastReadBookPathKey = ReadingLifecycle::kLastReadBookPathKey;
  static constexpr const char* kLastPageToast = PageTurn::kLastPageToast;
  static constexpr const char* kNoCacheToast = PageTurn::kNoCacheToast;
  static constexpr const char* kFirstPageToast = PageTurn::kFirstPageToast;
  static constexpr const char* kChapterNotCachedToast = ReadingSidePanel::kChapterNotCachedToast;
  static constexpr double kClockInterval = ReadingClock::kInterval;
  static constexpr double kToastSeconds = 1.0;
  static constexpr double kToolBarHeight = ReadingMenu::kToolBarHeight;
  static constexpr double kOriginalUrlBarHeight = ReadingMenu::kOriginalUrlBarHeight;
  static constexpr double kMenuSeconds = ReadingMenu::kMenuSeconds;
  static constexpr const char* kNoCachedChapterLeftToast = PageTurn::kNoCachedChapterLeftToast;

  // initWithBook: the controller for a copy of the record.
  static std::shared_ptr<XRReadingViewController> create(const XRBook& book);
  ~XRReadingViewController() override;

  bool bPush() const { return bPush_; }
  void setBPush(bool on) { bPush_ = on; }

  // ---- Opening.
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void prepareForReader(const std::string& path);
  // Opens the book on a worker (the session's open), then the main step or the chapter list's fetch.
  void openBook();
  void startAnimation();
  void stopAnimation();
  gfx::Rect getLayoutRect() const;
  void doLayoutAnimation();

  // ---- The ring and its pages.
  // Builds a page view of a page type from the reader (slide-mode frame), bound and stamped.
  std::shared_ptr<XRReadingView> makePage(PageType pageType, const gfx::Rect& frame, const std::string& time);
  void unloadAllTextView();
  void loadAllTextView();
  // Stores a turn mode and builds its page views from the reader.
  void changePageAnimation(XRTurnPageAnimation mode);
  void updateView();
  void makeTitles();

  // ---- Bookmarks: the page's bookmarks (PageBookmarks).
  void updateViewMarkLogo() { marks_->flagRing(); }
  void showBookMarkLogoView(bool show) { marks_->showRibbon(show); }
  void makeBookMark() { marks_->toggle(); }
  void makeMarkButtonClicked() { makeBookMark(); }
  void addBookMark() { marks_->add(); }
  void removeBookMarkAtIndex(int64_t index) { marks_->removeAt(index); }
  void markBtnClickUp() { marks_->showButtonPressed(); }
  void markBtnClicked() { marks_->toggleByButton(); }
  void setMarkBtnImg() { marks_->showButtonState(); }
  void rightArrowClicked() { marks_->arrowTapped(); }
  void markBtnUp(ui::Control&) { marks_->buttonUp(); }
  void rightArrowUp(ui::Control&) { rightArrowClicked(); }
  void manageBookMark() { marks_->manage(); }
  bool curPageHaveBookMark() const { return marks_->shownPageMarked(); }
  bool curBookHaveBookMark() { return marks_->bookHasMarks(); }

 private:
  // What the page's bookmarks ask of the screen.
  class MarksHost;
  std::unique_ptr<MarksHost> marksHost_;
  std::unique_ptr<PageBookmarks> marks_;

 public:
  // ---- Slide mode: pages follow the finger; a pull down the page adds or removes its bookmark
  // (the turn's: the screen passes its view's touches on). A touch the window cancels (the
  // window going to the background with a finger down) ends the turn's drag as one that slides
  // back; the cancel the screen sends itself when a drag is refused at either end of the book
  // only goes up the responder chain.
  void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
  void touchesCancelled(const ui::TouchSet& touches, const ui::Event& event) override;

  // ---- Turning.
  void turnNextTextPage(bool instant);
  void turnPrevTextPage(bool instant);
  void updateNextNextTextView();
  void updatePrevPrevTextView();
  void stopBSAnimation();
  void enableInteraction();
  static bool isMoveDownWithFromPoint(gfx::Point from, gfx::Point to);
  static double distenceFromPoint(gfx::Point from, gfx::Point to);

  // ---- Jumps.
  void updateWithPercent(double percent);
  void updateWithTitile(const std::shared_ptr<JWBookTitle>& title);
  void updateWithMark(const std::shared_ptr<JWBookMark>& mark);

  // ---- Taps.
  XRTapZone getTapLocation(gfx::Point p) const;
  void tap(ui::TapGestureRecognizer& recognizer);
  // The tap handler's body for a point in the controller's view.
  void tapAt(gfx::Point p);
  // A touch on a pop-up or on its touch catcher is theirs: it never reaches the page's tap.
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) override;
  void swipe(ui::SwipeGestureRecognizer& recognizer);
  void addOpenTitleSwipe() {}
  void removeOpenTitleSwipe();
  void openTitleView();
  void updateArrwoView();
  // The dimming overlay goes (back) to the top of the key window: a presentation adds the
  // presented screen last, above what the window held.
  void raiseBrightView();

  // ---- Menu, tool bar and navigation bar.
  // Shows or hides the menu: status bar, navigation bar, web-address bar, tool bar, slider and
  // the side panel's parking place.
  void menuTap();
  void configNavigationBar() { setNavigation(); }
  void setNavigation();
  void refreshNavigationBar() { navigtionDoAnimation(); }
  void navigtionDoAnimation();
  void setToolBarFrame(const gfx::Rect& frame);
  void setToolBarUserInteraction(bool on);
  void setToolBarHidden(bool hidden);
  void setToolBarAdjustTheme();
  void oldReadingContentClicked() override;
  void oldReadingLightModeClicked() override;
  void oldReadingSettingClicked() override;

 private:
  // What the menu asks of the screen; the menu holds it.
  class MenuHost;
  std::unique_ptr<ReadingMenu::Host> makeMenuHost();
  std::shared_ptr<ReadingMenu> menu_;

 public:
  // ---- Full-screen contents.
  void oldReadingContentViewTitleClicked(OldReadingContentView& view, const std::shared_ptr<JWBookTitle>& title,
                                         int64_t index) override;
  void oldReadingContentViewDissmissClicked(OldReadingContentView& view) override;
  bool oldReadingContentViewIsChapterSwapedAtIndex(OldReadingContentView& view, int64_t index) override;

  // ---- Settings panel and relayout (the look commands: XRReadingViewControllerLook.cpp).
  void popContentView(const std::shared_ptr<ui::View>& content, const std::shared_ptr<ui::View>& host);
  void dismissPopView();
  void popupViewWillDismiss() override;
  void popupViewDismissed() override;
  void oldReadingSettingViewBrightValue(OldReadingSettingView& view, double value) override;
  void oldReadingSettingViewFontIncreased(OldReadingSettingView& view, bool increased) override;
  void oldReadingSettingViewLayoutStyleSelected(OldReadingSettingView& view, int64_t style) override;
  void oldReadingSettingViewPageAnimationSelected(OldReadingSettingView& view, XRTurnPageAnimation mode) override;
  void oldReadingSettingViewItemClickedAtIndex(OldReadingSettingView& view, int64_t item) override;
  // Lays the book out again on the page's first character, then rebuilds the pages; a layout
  // style (1 to 4) is stored first on the worker.
  void relayout(std::optional<int64_t> layoutStyle);

  // ---- Leaving and the life cycle (ReadingLifecycle).
  void doBack();
  void exitReading();
  void gotoBackgroundNotification();
  void gotoForgegroundNotification();
  void setEpubOriCover();
  void networkDisconnected();
  void networkConnected();
  void showNoNetworkAlert();
  void ysStartSwaping();
  void ysFinishedSwaping();
  void checkOnlineBookUpdateFinished();
  void firstPageNoti();
  void lastPageNoti();
  void didBookMarkNotification() { updateView(); }

  // ---- Clock and status line (ReadingClock).
  std::string curTimeString() const;
  // A passing message over the page (the busy indicator stopped).
  void showToast(const std::string& message, double seconds = kToastSeconds);
  void updateTimer();
  void showTotrial();

  // ---- Ad hooks: the chapter-change slot (the ads themselves belong to XRReaderAds and the
  // switchers) and network B's page-tail ads.
  void prepareInterstitialAd();
  void unloadInterstitialAd();
  void prepareScreenAd();
  void unloadScreenAd();
  void setVQNativeAds();
  void adRemoveUpdateFinished();
  // The screen's part of a chapter change the slot reports: the chapter clock.
  void showScreenAd();
  // Starts loading network B's ads for the page tails (opening, network back).
  void requestTailAds();
  // Leaving the screen: the slot lets the switcher go.
  void closeAds();
  // The chapter-change slot, once an ad hook ran.
  const std::shared_ptr<XRReaderAdSlot>& adSlot() const { return adSlot_; }

 private:
  XRReaderAdSlot& ensureAdSlot();
  std::shared_ptr<XRReaderAdSlot> adSlot_;

 public:
  // ---- State, for the screen's parts and tests.
  // The open book behind the screen: its reader, moves, saving and chapter clock.
  const std::shared_ptr<ReadingSession>& session() const { return session_; }
  const std::shared_ptr<XRBook>& book() const { return session_->book(); }
  const std::string& filePath() const { return session_->filePath(); }
  const std::shared_ptr<TextReader>& textReader() const { return session_->reader(); }
  const std::vector<std::shared_ptr<JWBookTitle>>& titleArray() const { return session_->titles(); }
  // The page before, the page shown and the page after.
  const PageRing& ring() const { return ring_; }
  const std::shared_ptr<JWBookMarkView>& markView() const { return markView_; }
  const std::shared_ptr<JWMainBackView>& bgView() const { return bgView_; }
  const std::shared_ptr<ReaderBrightView>& blView() const { return blView_; }
  const std::shared_ptr<OldReadingToolBar>& oldToolBar() const { return menu_->toolBar(); }
  const std::shared_ptr<OldReadingOriginalUrlReadView>& oldOriginalReadView() const { return menu_->originalUrlBar(); }
  const std::shared_ptr<DrawAddMarkView>& addMarkView() const { return addMarkView_; }
  const std::shared_ptr<BookMarkLogoView>& markLogoView() const { return markLogoView_; }
  const std::shared_ptr<ui::Button>& markBtn() const { return markBtn_; }
  const std::shared_ptr<JWPopupView>& popupView() const { return menu_->popupView(); }
  std::shared_ptr<XRReadingView> turnPageAnimationView() const { return turn_->turnPageAnimationView(); }
  const std::shared_ptr<ui::ImageView>& screenShootView() const { return screenShootView_; }
  const std::shared_ptr<base::Timer>& timer() const { return clock_->timer(); }
  bool isManueMode() const { return menu_->isOpen(); }
  bool haveMove() const { return turn_->haveMove(); }
  // True while a worker block of the screen runs.
  bool isWorking() const { return session_->isWorking(); }
  // True while the position saved before opening was not used and must not be overwritten.
  bool keepsSavedPosition() const { return session_->keepsSavedPosition(); }
  // True while an online book is open without a chapter list (none stored, and fetching it
  // again failed): no position of this reader is saved.
  bool bookUnplaced() const { return session_->bookUnplaced(); }
  int64_t lastReadingChapterIndex() const { return session_->chapterStatistics().lastReadingChapterIndex(); }

 private:
  XRReadingViewController() = default;
  void initWithBook(const XRBook& book);
  std::shared_ptr<XRReadingViewController> self();
  void registerObservers();
  // The opening placed the reader: the side panel, the contents and the pages.
  void openingMainStep();
  XRTurnPageAnimation turnMode() const;
  void prepareNeighbour(bool forward);
  void buildNeighbourPage(bool forward, bool afterWorker);
  void endNeighbourPage(bool forward);
  void setCurPageMark(double to);
  // The rebuild that follows a jump or a relayout, by turn mode.
  void rebuildForMode();
  void removeObservers();

  std::shared_ptr<ReadingSession> session_;
  bool bPush_ = true;

  PageRing ring_;
  std::shared_ptr<ui::ImageView> screenShootView_;

  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::shared_ptr<ui::GestureRecognizer> openTitleSwipe_;

  std::shared_ptr<JWMainBackView> bgView_;
  std::shared_ptr<JWBookMarkView> markView_;
  std::shared_ptr<ReaderBrightView> blView_;
  std::shared_ptr<DrawAddMarkView> addMarkView_;
  std::shared_ptr<BookMarkLogoView> markLogoView_;
  std::shared_ptr<ui::Button> rightArrowButton_;
  std::shared_ptr<ui::Button> markBtn_;

  // The clock and the life cycle, and what they ask of the screen.
  class ClockHost;
  class LifecycleHost;
  std::unique_ptr<ClockHost> clockHost_;
  std::unique_ptr<LifecycleHost> lifecycleHost_;
  std::shared_ptr<ReadingClock> clock_;
  std::shared_ptr<ReadingLifecycle> lifecycle_;

  std::vector<base::Observation> observations_;

  // ==== The page-turn mode: the turn object of the mode puts the ring where the mode shows it.
 public:
  // Builds the turn's views anew over the ring (the curl controller, a model kept).
  void setPageAnimationToPage();
  std::shared_ptr<ui::PageViewController> pageControl() const { return turn_ ? turn_->pageControl() : nullptr; }
  std::shared_ptr<XRPageModel> pageModel() const { return turn_ ? turn_->pageModel() : nullptr; }

 private:
  // What the turns ask of the screen.
  class TurnHost;
  // The strategy choice: the turn of a mode, the one before taken away.
  void chooseTurn(XRTurnPageAnimation mode);
  std::unique_ptr<TurnHost> turnHost_;
  std::unique_ptr<PageTurn> turn_;

  // ==== Vertical scroll mode; source change, chapter caching and the original web page.
 public:
  // The side panel's contents table, recognised by its tag in the scroll callback.
  static constexpr int kContentsTableTag = 1000;
  static constexpr const char* kSwapSheetTitleKey = "Swap chapters";
  static constexpr const char* kSwapAllKey = "Swap all";
  static constexpr const char* kSwapBack50Key = "Swap back 50";
  static constexpr const char* kSwapAllBackKey = "Swap all back";
  static constexpr const char* kSwapQueuedKey = "Already add in swap management";
  static constexpr const char* kSwapAlreadyQueuedKey = "Already added in swap management";
  static constexpr const char* kRightNoticeKey = "Encode right declear";
  static constexpr const char* kRightNoticeCancel = "继续阅读";
  static constexpr const char* kRightNoticeOpen = "查看原网页";
  static constexpr int64_t kSwapBackLength = ReadingOnlineActions::kSwapBackLength;

  // The in-app web page for an address and a title (the shell's page); set at registration.
  using WebPageFactory = ReadingOnlineActions::WebPageFactory;
  static void setWebPageFactory(WebPageFactory factory);

  // The side panel's contents table moves the panel's slider (the turn's scroll view has a
  // delegate of its own).
  void scrollViewDidScroll(ui::ScrollView& scrollView);
  std::shared_ptr<ScrollTextView> scrollTextView() const { return turn_ ? turn_->scrollTextView() : nullptr; }

  // Source change: the navigation bar's "换源" item and the older panel's entry.
  void navRightItemClick();
  void changeSource();
  void olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>& source);
  // Chapter caching: the tool bar's "缓存" button and the older panel's entry.
  void oldReadingSwapClicked() override;
  void doSwapChapter();
  void actionSheetClickedButtonAtIndex(int index);
  // The original web page: the bar's button and the older panel's entry.
  void oldReadingOriginalUrlReadViewClicked() override;
  void showRight();
  // Puts the current chapter's address into the web-address bar.
  void refreshOrignalUrl();
  const std::shared_ptr<OLBookSourceView>& bookSourceView() const;
  const std::shared_ptr<ReadingOnlineActions>& onlineActions() const { return onlineActions_; }

 private:
  // The opening found no usable chapter list of the online book: fetches it once from the
  // book's source, stores it and opens again (without it on failure).
  void fetchChapterListAgain();
  std::shared_ptr<ReadingOnlineActions> onlineActions_;

  // ==== Side panel (contents and bookmarks), progress slider and the chapter clock.
 public:
  static constexpr const char* kContentsBusyText = ReadingSidePanel::kContentsBusyText;
  static constexpr const char* kContentsFailedToast = ReadingSidePanel::kContentsFailedToast;
  static constexpr const char* kMarkChapterMissingMessage = ReadingSidePanel::kMarkChapterMissingMessage;

  // The side panel's table and header, answered by the side panel.
  int numberOfSectionsInTableView(ui::TableView& tableView);
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section);
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath);
  bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath);
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath);
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath);
  void titleTapViewTypeButtonClicked(TitleTapView& view, int64_t type);
  // The side panel opening and closing (the side panel's): the screen's taps, arrow and ribbon
  // follow it.
  void bookMarkViewWillToFull();
  void bookMarkViewToFull();
  void bookMarkViewWillToShrink();
  void bookMarkViewToShrink();
  double curReadPercent();
  // Builds the contents on a worker; the list shown is replaced on the main thread only.
  void createTxtTitles();
  // The progress slider.
  void percentViewGotoPercent(JWPercentView& view, double percent) override;
  // Records a move to another chapter: reports the time spent in the one left.
  void recordChapterChange(int64_t chapter);

  int64_t curTableType() const { return sidePanel_->curTableType(); }
  const std::shared_ptr<ReadingSidePanel>& sidePanel() const { return sidePanel_; }
  const std::shared_ptr<JWPercentView>& percentSliderView() const { return menu_->slider(); }
  const XRChapterStatistics& chapterStatistics() const { return session_->chapterStatistics(); }
  // A row of the side panel chosen for a jump: the menu and the panel go, the screen takes its
  // taps again.
  void leavePanelForJump(ui::TableView& table, const ui::IndexPath& indexPath);

 private:
  // The chapter at the reader's percent, limited to the last contents entry.
  int64_t currentChapterRow() const;
  // What the side panel asks of the screen.
  class PanelHost;
  std::unique_ptr<PanelHost> panelHost_;
  std::shared_ptr<ReadingSidePanel> sidePanel_;

  // ==== The older panels: their tool bar, the AS and popover panels, the item picker, the
  // bookmark panel's jump and the gallery, held by OlderReadingPanels
  // (XRReadingViewControllerOlderPanels.cpp; their look commands in
  // XRReadingViewControllerLook.cpp).
 public:
  static constexpr double kOlderToolBarHeight = OlderReadingPanels::kToolBarHeight;

  // The font manager page ("添加字体"); empty until a page is registered.
  using FontManagerFactory = OlderReadingPanels::FontManagerFactory;
  static void setFontManagerFactory(FontManagerFactory factory);

  // Puts the older tool bar at the bottom of the screen, wired to this controller.
  void installOlderToolBar();
  const std::shared_ptr<JWToolBarView>& olderToolBar() const { return olderPanels_->toolBar(); }
  // The setting mode of the last opened panel: 1 fonts, 2 themes, 3 more, 4 none.
  int64_t curSettingMode() const { return olderPanels_->curSettingMode(); }

  // Tool bar actions.
  void fontAction(ui::Button& sender) override;
  void brightAction(ui::Button& sender) override;
  void themeAction(ui::Button& sender) override;
  void moreAction(ui::Button& sender) override;
  void markAction();
  // The frames the actions open their panels at (the controller's view size, device kind,
  // landscape and screen class as now).
  gfx::Rect fontPanelFrame() const;
  gfx::Rect brightPanelFrame() const;
  gfx::Rect morePanelFrame() const;
  gfx::Rect markPanelFrame() const;

  // The AS panels.
  void asFontSettingViewFontSizeClicked(ASFontSettingView& view, int64_t size) override;
  void asFontSettingViewFontIncreased(ASFontSettingView& view, bool increased) override;
  void asBrightSettingViewBrightValue(ASBrightSettingView& view, double value) override;
  void settingViewPageAnimationSelected(ASMoreSettingView& view, XRTurnPageAnimation mode) override;
  void settingViewLayoutStyleSelected(ASMoreSettingView& view, int64_t style) override;
  void settingViewFontSizeType(ASMoreSettingView& view, int64_t type) override;
  // The popover font panel's rows and its brightness row.
  void segmentControlClickedAtIndex(JWSegmentControl& control, int64_t index) override;
  void brightnessChanged(ui::Slider& slider) override;

  // The item picker of the font (mode 1) and brightness (mode 2) panels, answered by the source
  // the panel's action chose (fonts or themes; none for another panel).
  gfx::Size sizeOfItemAtIndex(int64_t index) override;
  std::shared_ptr<XRPickerItem> itemAtIndex(int64_t index) override;
  int64_t numberOfItem() override;
  void itemPickerItemClickedAtIndex(XRItemPickerView& picker, int64_t index) override;
  int64_t curItemIndex() override;

  // The bookmark panel's questions.
  std::optional<bool> markPanelCurPageHaveBookMark() override { return curPageHaveBookMark(); }
  std::optional<bool> markPanelCurBookHaveBookMark() override { return curBookHaveBookMark(); }
  // The gallery of the book shipped with the application: the bundle names of its 25 photos
  // (JPEG files "1" to "25"; photos 1 and 15 named "1_1" and "15_15" on a view taller than 480
  // points), pushed in the browser page once one is registered (none yet: nothing is pushed).
  // The factory makes the page and the object that supplies its photos (held weakly by the
  // page, so the screen keeps it until the page has closed), and has that object call
  // `willDisappear` when the page is about to go.
  using PhotoBrowserPage = OlderReadingPanels::PhotoBrowserPage;
  using PhotoBrowserFactory = OlderReadingPanels::PhotoBrowserFactory;
  static void setPhotoBrowserFactory(PhotoBrowserFactory factory);
  // Pushes the page; 0.1 s later `showNavBar`, 0.5 s later `doUpdateTitleViewAfterPhotoPresent`.
  void gotoPhotoBlowser();
  // The status bar and the navigation bar shown over the page.
  void showNavBar();
  // The page is going: the bars hidden, and 0.2 s later the next page back in place (and, once
  // the page has left the stack, the page and its photos let go).
  void photoBrowserWillDisappear();
  // The next page held aside while the gallery shows, and put back below the pull-down mark.
  void doUpdateTitleViewAfterPhotoPresent();
  void doUpdateTextViewAfterPhotoPop();
  const std::vector<std::string>& photoArray() const { return olderPanels_->photoArray(); }
  const std::shared_ptr<ui::ViewController>& browser() const { return olderPanels_->browser(); }
  const std::shared_ptr<void>& photoSource() const { return olderPanels_->photoSource(); }
  const std::shared_ptr<XRReadingView>& tmpTextView() const { return olderPanels_->tmpTextView(); }

  // Moves the reader to a bookmark on the worker; `done` runs on the main thread after.
  void jumpToBookMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done);

 private:
  // What the older panels ask of the screen.
  class OlderPanelsHost;
  // The older panels and their host, made with the screen.
  void makeOlderPanels();
  // What the screen does after a look command: the relayout, the redraw or the dimmer.
  void followLook(const LookChange& change);
  void relayoutLookViews();
  std::shared_ptr<ReadingLook> look_;
  std::shared_ptr<OlderPanelsHost> olderPanelsHost_;
  std::shared_ptr<OlderReadingPanels> olderPanels_;
};
