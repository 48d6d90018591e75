/*
 * Runs the reading screen for one open book: it builds the root view (background, pull strip above
 * the top edge, bookmark ribbon, page tap), opens the book through the session on a worker and,
 * back on the main thread, builds the side panel and installs the turn for the stored mode. The
 * ring of three page views is always rebuilt by updateView, which asks the current turn object to
 * place each page, and jumps run on the session's worker behind the busy indicator before that
 * rebuild. The nested host classes are the screen's answers to the turn, the page bookmarks, the
 * side panel, the clock and the life cycle; each holds a plain reference to the screen, and
 * initWithBook must make each host before the part that uses it.
 */
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Reader/ReaderBrightView.h"
#include "Reader/JWMainBackView.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/BookMarkLogoView.h"

#include <algorithm>
#include <cctype>

#include "Ads/XRReaderAds.h"
#include "OnlineSources/Records/VQOLBookChapter.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/ZSBookChapter.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/JWBookTitle.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/ReadingLook.h"
#include "Reader/XRReadingAppLink.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/UserDefaults.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "Utilites/TextHelpers.h"
#include "Utilites/NotificationNames.h"

// ---- What the turns ask of the screen.

class XRReadingViewController::TurnHost : public PageTurn::Host {
 public:
  // The screen owns this host through turnHost_, so the reference stays valid for as long as the
  // turn can call it.
  explicit TurnHost(XRReadingViewController& screen) : screen_(screen) {}
  std::shared_ptr<ui::View> view() override { return screen_.view(); }
  // A raw pointer to the pull strip; it is null until loadView has made it.
  ui::View* pagesBelow() override { return screen_.addMarkView_.get(); }
  void adoptChild(const std::shared_ptr<ui::ViewController>& child) override { screen_.addChildViewController(child); }
  PageRing& ring() override { return screen_.ring_; }
  bool menuOpen() const override { return screen_.isManueMode(); }
  void toggleMenu() override { screen_.menuTap(); }
  int64_t sidePanelMode() const override {
    // Before openingMainStep creates the side panel, the turn sees it as hidden.
    return screen_.markView_ ? screen_.markView_->bookMarkViewMode() : JWBookMarkViewHidden;
  }
  gfx::Rect menuButtonFrame(bool forward) const override {
    // A forward question gets the bookmark button, a backward one the arrow; both keep zero
    // frames, and before viewDidLoad creates them the answer is an empty rect.
    const auto& button = forward ? screen_.markBtn_ : screen_.rightArrowButton_;
    return button ? button->frame() : gfx::Rect();
  }
  void toast(const std::string& message) override { screen_.showToast(message); }
  bool readerOpen() const override { return screen_.session_->reader() != nullptr; }
  bool readerBusy() const override { return screen_.session_->isWorking(); }
  // This and the next two answers dereference the reader, so the turn may ask them only after
  // readerOpen() returned true.
  bool atBookStart() const override { return screen_.session_->reader()->isHead(); }
  bool atBookEnd() const override { return screen_.session_->reader()->isRealTail(nullptr); }
  bool nextChapterWaits() const override {
    bool noMoreChapter = false;
    // isRealTail fills noMoreChapter; its return value is not needed here.
    screen_.session_->reader()->isRealTail(&noMoreChapter);
    // For example, an online book whose reader still reports more chapters gives true; any local
    // book gives false whatever the reader says.
    return screen_.session_->book()->isOnlineBook() && !noMoreChapter;
  }
  std::string time() const override { return screen_.curTimeString(); }
  void userMoved() override { screen_.session_->userMoved(); }
  void prepareNeighbour(bool forward) override { screen_.prepareNeighbour(forward); }
  void rebuild() override { screen_.updateView(); }
  // The bookmark pull.
  std::shared_ptr<DrawAddMarkView> pullStrip() override { return screen_.addMarkView_; }
  std::shared_ptr<ui::View> markRibbon() override { return screen_.markLogoView_; }
  void showMarkRibbon(bool shown) override { screen_.showBookMarkLogoView(shown); }
  void addMark() override { screen_.addBookMark(); }
  void removeMark(int64_t index) override { screen_.removeBookMarkAtIndex(index); }

 private:
  XRReadingViewController& screen_;
};

// ---- What the page's bookmarks ask of the screen.

class XRReadingViewController::MarksHost : public PageBookmarks::Host {
 public:
  explicit MarksHost(XRReadingViewController& screen) : screen_(screen) {}
  PageRing& ring() override { return screen_.ring_; }
  // Forwards to turn_, which chooseTurn sets in initWithBook right after the bookmarks are made.
  void syncRing() override { screen_.turn_->syncRing(); }
  std::shared_ptr<BookMarkLogoView> ribbon() override { return screen_.markLogoView_; }
  std::shared_ptr<ui::Button> markButton() override { return screen_.markBtn_; }
  std::shared_ptr<ui::Button> arrow() override { return screen_.rightArrowButton_; }
  void openSidePanel() override {
    // Does nothing before openingMainStep has created the side panel.
    if (screen_.markView_) screen_.markView_->doAnimationToFull(true);
  }
  void toast(const std::string& message) override { screen_.showToast(message); }
  void dismissPopUp() override { screen_.dismissPopView(); }
  void present(const std::shared_ptr<ui::ViewController>& controller) override {
    screen_.presentViewController(controller, true);
  }
  void jumpToMark(const std::shared_ptr<JWBookMark>& mark, std::function<void()> done) override {
    screen_.jumpToBookMark(mark, std::move(done));
  }
  // Hands out the screen's own shared pointer, typed as void so the bookmarks need not know the
  // screen's type.
  std::shared_ptr<void> screen() override { return screen_.self(); }

 private:
  XRReadingViewController& screen_;
};

// ---- What the side panel, the clock and the life cycle ask of the screen.

class XRReadingViewController::PanelHost : public ReadingSidePanel::Host {
 public:
  explicit PanelHost(XRReadingViewController& screen) : screen_(screen) {}
  std::shared_ptr<ui::View> view() override { return screen_.view(); }
  std::shared_ptr<JWBookMarkView> panelView() override { return screen_.markView_; }
  std::shared_ptr<ui::View> arrow() override { return screen_.rightArrowButton_; }
  // Adds or removes the screen's one tap recognizer on its root view; removal goes by raw pointer.
  void takeTaps(bool on) override {
    if (on)
      screen_.view()->addGestureRecognizer(screen_.tap_);
    else
      screen_.view()->removeGestureRecognizer(screen_.tap_.get());
  }
  void forgetMove(bool unlock) override { screen_.turn_->releaseTouch(unlock); }
  void refreshMarks() override { screen_.updateViewMarkLogo(); }
  void hideRibbon() override { screen_.showBookMarkLogoView(false); }
  void toggleMenu() override { screen_.menuTap(); }
  void toast(const std::string& message, double seconds) override { screen_.showToast(message, seconds); }
  void jumpToTitle(const std::shared_ptr<JWBookTitle>& title) override { screen_.updateWithTitile(title); }
  void jumpToMark(const std::shared_ptr<JWBookMark>& mark) override { screen_.updateWithMark(mark); }
  void contentsScrolled(ui::ScrollView& scrollView) override { screen_.scrollViewDidScroll(scrollView); }

 private:
  XRReadingViewController& screen_;
};

class XRReadingViewController::ClockHost : public ReadingClock::Host {
 public:
  explicit ClockHost(XRReadingViewController& screen) : screen_(screen) {}
  // Stamps the time on each page now in the ring, then on the turn itself; pages built later get
  // the time through makePage.
  void stampTime(const std::string& time) override {
    screen_.ring_.forEach([&time](XRReadingView& page) { page.setCurTime(time); });
    screen_.turn_->setTime(time);
  }

 private:
  XRReadingViewController& screen_;
};

class XRReadingViewController::LifecycleHost : public ReadingLifecycle::Host {
 public:
  explicit LifecycleHost(XRReadingViewController& screen) : screen_(screen) {}
  std::shared_ptr<ui::View> view() override { return screen_.view(); }
  bool viewLoaded() const override { return screen_.isViewLoaded(); }
  void unloadPages() override { screen_.unloadAllTextView(); }
  void loadPages() override { screen_.loadAllTextView(); }
  // The dimmer lives in the key window, not in the screen's view, so it must be taken out
  // explicitly.
  void removeDimmer() override {
    if (screen_.blView_) screen_.blView_->removeFromSuperview();
  }
  // The chapter-change slot is created on first use.
  XRReaderAdSlot& adSlot() override { return screen_.ensureAdSlot(); }
  void closeAds() override { screen_.closeAds(); }
  void busy(bool on) override {
    if (on)
      screen_.startAnimation();
    else
      screen_.stopAnimation();
  }
  void toast(const std::string& message) override { screen_.showToast(message); }
  void closeScreen(bool back) override {
    // Back goes the way the screen came: popped when pushed, else its navigation controller
    // (or the screen itself) dismissed.
    auto nav = screen_.navigationController();
    // Pushed and back: popped without animation, or nothing at all when there is no navigation
    // controller.
    if (back && screen_.bPush_) {
      if (nav) nav->popViewControllerAnimated(false);
    } else if (back && nav) {
      nav->dismissViewController(false);
    } else {
      screen_.dismissViewController(false);
    }
  }

 private:
  XRReadingViewController& screen_;
};

// ---- Creation.

std::shared_ptr<XRReadingViewController> XRReadingViewController::create(const XRBook& book) {
  // The default constructor is private, so the object is made with new; initWithBook follows only
  // once the shared pointer owns it, since it hands self() to its parts.
  std::shared_ptr<XRReadingViewController> controller(new XRReadingViewController());
  controller->initWithBook(book);
  return controller;
}

std::shared_ptr<XRReadingViewController> XRReadingViewController::self() {
  // Casts the base controller's shared pointer down to this class.
  return std::static_pointer_cast<XRReadingViewController>(sharedController());
}

void XRReadingViewController::initWithBook(const XRBook& book) {
  // The session comes first: the look, the side panel, the online actions, the menu, the bookmarks
  // and the life cycle are all built on it.
  session_ = ReadingSession::create(book);
  look_ = std::make_shared<ReadingLook>(session_);
  // The hosts are held through the screen: a worker step that holds one holds the screen.
  panelHost_ = std::make_unique<PanelHost>(*this);
  sidePanel_ =
      std::make_shared<ReadingSidePanel>(session_, std::shared_ptr<ReadingSidePanel::Host>(self(), panelHost_.get()));
  onlineActions_ = std::make_shared<ReadingOnlineActions>(session_, self());
  auto me = self();
  // The same screen answers all six of the menu's delegate roles.
  menu_ = std::make_shared<ReadingMenu>(session_, makeMenuHost(), ReadingMenu::Delegates{me, me, me, me, me, me});
  turnHost_ = std::make_unique<TurnHost>(*this);
  makeOlderPanels();
  marksHost_ = std::make_unique<MarksHost>(*this);
  marks_ = std::make_unique<PageBookmarks>(*marksHost_, session_);
  // Needs turnHost_ from above; viewDidLoad calls chooseTurn again, which then keeps this turn
  // when the stored mode has not changed.
  chooseTurn(turnMode());
  clockHost_ = std::make_unique<ClockHost>(*this);
  clock_ = std::make_shared<ReadingClock>(std::shared_ptr<ReadingClock::Host>(self(), clockHost_.get()));
  lifecycleHost_ = std::make_unique<LifecycleHost>(*this);
  lifecycle_ = std::make_shared<ReadingLifecycle>(
      session_, clock_, std::shared_ptr<ReadingLifecycle::Host>(self(), lifecycleHost_.get()));
}

XRReadingViewController::~XRReadingViewController() {
  // Network A's natives are asked for again for the screens outside the reader; the
  // chapter-change switcher lets go of this screen.
  XRReaderAds::readerClosed();
  // Stops the clock so it stamps no more pages of this screen.
  clock_->stop();
  // Gives the screen back its idle timer, which viewDidLoad may have disabled.
  readerapp::setIdleTimerDisabled(false);
  // The screen ad is unloaded only while the network is connected.
  if (JWNetworkStatusManagement::shareManager().isNetworkConnect()) unloadScreenAd();
  if (rightArrowButton_) rightArrowButton_->removeFromSuperview();
  // The dimmer sits in the key window and would stay on screen after this controller went.
  if (blView_) blView_->removeFromSuperview();
  // Guarded by isViewLoaded so the destructor does not reach for a view that was never built.
  if (tap_ && isViewLoaded()) view()->removeGestureRecognizer(tap_.get());
  JWAnimationView::stopAnimation();
  // The reading singletons are read afresh from their files by the next screen.
  ReadConfigManager::destroy();
  ReadBehaveManager::destory();
  ReadThemeManager::destory();
}

// ---- Building the view.

void XRReadingViewController::loadView() {
  ui::ViewController::loadView();
  auto root = std::make_shared<ui::View>(view()->bounds());
  // Clipping hides the pull strip, which sits above the top edge until a pull brings it in.
  root->setClipsToBounds(true);
  root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(root);
  setWantsFullScreenLayout(true);
  const double w = root->bounds().width();
  bgView_ = JWMainBackView::create(root->bounds());
  bgView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Index 0 keeps the background below every page and strip added later.
  root->insertSubview(bgView_, 0);
  // Page views of an earlier root view must not stay in the ring.
  ring_.clear();
  // 44 points tall at y = -44, so its bottom edge meets the top of the root view.
  addMarkView_ = DrawAddMarkView::create(gfx::Rect(0, -44, w, 44));
  addMarkView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  root->addSubview(addMarkView_);
  // For a width of 320 the ribbon stands at x 256, 32 by 43 points; the flexible left margin keeps
  // it the same distance from the right edge, and alpha 0 hides it until shown.
  markLogoView_ = std::make_shared<BookMarkLogoView>(gfx::Rect(w - 64, 0, 32, 43));
  markLogoView_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  markLogoView_->setAlpha(0);
  root->addSubview(markLogoView_);
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(self(), &XRReadingViewController::tap);
  tap_->setDelegate(self());
  // Neither delaying nor cancelling touches, so the slide turn's touchesBegan, touchesMoved and
  // touchesEnded still get every touch the tap also sees.
  tap_->setDelaysTouchesBegan(false);
  tap_->setCancelsTouchesInView(false);
  root->addGestureRecognizer(tap_);
}

void XRReadingViewController::viewDidLoad() {
  // The book opens on a worker while the screen builds its views: the worker's first steps
  // (the measuring tables) ask the main thread before anything else this start-up leaves it.
  openBook();
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  auto& config = ReadConfigManager::sharManager();
  // The setting decides whether the screen may dim and lock while reading.
  readerapp::setIdleTimerDisabled(config.getScreenNoFade());
  auto v = view();
  auto me = self();

  menu_->installBars();
  // It keeps a zero frame: the screen never stands in landscape here (the status bar is always
  // upright), the one place where the button would get a frame of its own.
  markBtn_ = ui::Button::create(ui::ButtonType::Custom);
  markBtn_->setFrame(gfx::Rect());
  markBtn_->addTarget(me, &XRReadingViewController::markBtnUp, ui::ControlEventTouchUpInside);
  v->addSubview(markBtn_);

  // Covers the whole screen without taking touches, so taps reach the pages beneath;
  // raiseBrightView puts it into the key window.
  blView_ = std::make_shared<ReaderBrightView>(ui::Screen::main().bounds());
  blView_->setUserInteractionEnabled(false);
  blView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  blView_->setCurBlightPercent(config.getBrightPercent());
  raiseBrightView();

  rightArrowButton_ = ui::Button::create(ui::ButtonType::Custom);
  rightArrowButton_->setFrame(gfx::Rect());
  rightArrowButton_->addTarget(me, &XRReadingViewController::rightArrowUp, ui::ControlEventTouchUpInside);
  updateArrwoView();
  v->addSubview(rightArrowButton_);

  showTotrial();
  showNoNetworkAlert();
  // Records the book as the last one read under the shared key.
  base::UserDefaults::standard().setString(kLastReadBookPathKey, session_->book()->bookPath());
  auto& center = base::NotificationCenter::defaultCenter();
  // The observers hold the screen weakly: a notification after the screen has gone finds nothing
  // to call.
  std::weak_ptr<XRReadingViewController> weak = me;
  // Turns a member handler into a notification callback that runs only while the screen is still
  // alive.
  auto on = [weak](void (XRReadingViewController::*handler)()) {
    return [weak, handler](const base::Notification&) {
      if (auto c = weak.lock()) ((*c).*handler)();
    };
  };
  lifecycle_->watchNetwork();
  // Keeps the turn made in initWithBook unless the stored mode has changed since, then lets it
  // prepare.
  chooseTurn(turnMode());
  turn_->prepare();
  // The busy indicator stays until openingMainStep stops it.
  startAnimation();

  const std::pair<const char*, void (XRReadingViewController::*)()> observers[] = {
      {notify::kReadingCurTime, &XRReadingViewController::updateTimer},
      {notify::kYSDownloadingChapter, &XRReadingViewController::ysStartSwaping},
      {notify::kYSDownloadingFinished, &XRReadingViewController::ysFinishedSwaping},
      {notify::kFirstPage, &XRReadingViewController::firstPageNoti},
      {notify::kLastPage, &XRReadingViewController::lastPageNoti},
      {notify::kCheckOnlineBookUpdatedFinished, &XRReadingViewController::checkOnlineBookUpdateFinished},
      {notify::kBookmarkUpdate, &XRReadingViewController::didBookMarkNotification},
      {notify::kGotoBackground, &XRReadingViewController::gotoBackgroundNotification},
      {notify::kGotoForeground, &XRReadingViewController::gotoForgegroundNotification},
      {notify::kBookmarkLogoUpdate, &XRReadingViewController::updateViewMarkLogo},
      {notify::kAdRemoveUpdateFinished, &XRReadingViewController::adRemoveUpdateFinished},
  };
  // Each observation is kept in observations_ with the screen.
  for (const auto& [name, handler] : observers) observations_.push_back(center.addObserver(name, nullptr, on(handler)));

  // Either the native-ad path with an interstitial, or the screen ad; the page-tail ads are
  // requested in both cases.
  if (ToolUtility::bReadingNativeScreenAd()) {
    setVQNativeAds();
    prepareInterstitialAd();
  } else {
    prepareScreenAd();
  }
  requestTailAds();
}

void XRReadingViewController::raiseBrightView() {
  auto window = readerapp::keyWindow();
  if (!blView_ || !window) return;
  // Already in the key window: only brought to the front; otherwise added there. Without a dimmer
  // or a key window nothing happens.
  if (blView_->superview() == window)
    window->bringSubviewToFront(blView_.get());
  else
    window->addSubview(blView_);
}

void XRReadingViewController::startAnimation() {
  auto nav = navigationController();
  // Over the navigation controller's view when there is one, so the indicator covers its bars as
  // well.
  ui::View& over = nav ? *nav->view() : *view();
  JWAnimationView::animationWithMessage(std::nullopt, over, false, false, 0);
}

void XRReadingViewController::stopAnimation() { JWAnimationView::stopAnimation(); }

gfx::Rect XRReadingViewController::getLayoutRect() const {
  // view() is not const, hence the cast.
  auto v = const_cast<XRReadingViewController*>(this)->view();
  // For example a 568-point-tall view with an offset of 20 gives a layout rect of 320 by 548 on a
  // 320-wide screen.
  return gfx::Rect(0, 0, v->bounds().width(),
                   v->bounds().height() - ReadConfigManager::sharManager().getAdjustOffsetY());
}

// ---- Opening.

void XRReadingViewController::prepareForReader(const std::string&) {
  startAnimation();
  openBook();
}

void XRReadingViewController::openBook() {
  auto me = self();
  // The callback holds the screen through me until it has run; a missing chapter list ends here
  // with a fetch, and the main step is not taken.
  session_->open(getLayoutRect(), [me](const ReadingSession::Opening& opening) {
    if (opening.needsChapterList) {
      me->fetchChapterListAgain();
      return;
    }
    me->openingMainStep();
    // Opened while the application is in the background (the program's end, or a minimised
    // window, came while the book was opening on a worker): going to the background found no
    // reader to save, so the screen goes there again now and saves its place as it would have.
    if (ui::Application::shared().applicationState() == ui::ApplicationState::Background)
      me->gotoBackgroundNotification();
  });
}

void XRReadingViewController::openingMainStep() {
  stopAnimation();
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  // Parked off screen to the left: for w = 320 at x = -357, 20 points down and h - 20 tall, hidden
  // until the menu or a swipe brings it in.
  markView_ = std::make_shared<JWBookMarkView>(gfx::Rect(-37 - w, 20, w, h - 20));
  markView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  markView_->setDelegate(sidePanel_);
  markView_->setBookMarkViewMode(JWBookMarkViewHidden);
  // Lowercased so the extension test ignores case: "Book.EPUB" is taken as an epub.
  const std::string path = textutil::lower(session_->filePath());
  if (textutil::endsWith(path, ".epub")) {
    makeTitles();
    markView_->reloadData();
  } else if (textutil::endsWith(path, ".txt")) {
    auto titles =
        ReadBehaveManager::shareManager().getTitleArray(session_->filePath(), session_->book()->isOnlineBook());
    // With no stored contents the panel offers its no-contents button instead.
    if (titles)
      session_->setTitles(*titles);
    else
      markView_->showNoTitleButton(true);
  } else if (path.find("zsonlinereaddata") != std::string::npos || path.find("vqonlinereaddata") != std::string::npos) {
    makeTitles();
    markView_->reloadData();
  }
  v->addSubview(markView_);
  // Stores the mode again, installs its turn and builds the ring of pages.
  changePageAnimation(ReadConfigManager::sharManager().getTurnPageAnimation());
}

void XRReadingViewController::doLayoutAnimation() {
  // Before the book has opened there is nothing to lay out.
  if (!session_->reader()) return;
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
  auto me = self();
  session_->resetLayout(getLayoutRect(), [me] {
    me->stopAnimation();
    me->updateView();
    auto v = me->view();
    const double w = v->bounds().width(), h = v->bounds().height();
    me->menu_->placeToolBar();
    // With the menu open the panel sits at x 0 when full and at -w otherwise; with it closed it is
    // parked 37 points further left, as openingMainStep left it.
    if (me->isManueMode())
      me->markView_->setFrame(me->markView_->bookMarkViewMode() == JWBookMarkViewFull ? gfx::Rect(0, 20, w, h - 20)
                                                                                      : gfx::Rect(-w, 20, w, h - 20));
    else
      me->markView_->setFrame(gfx::Rect(-37 - w, 20, w, h - 20));
    // The layout leaves both buttons with zero frames, as viewDidLoad made them.
    me->markBtn_->setFrame(gfx::Rect());
    me->rightArrowButton_->setFrame(gfx::Rect());
  });
}

// ---- The ring.

XRTurnPageAnimation XRReadingViewController::turnMode() const {
  return ReadConfigManager::sharManager().getTurnPageAnimation();
}

std::shared_ptr<XRReadingView> XRReadingViewController::makePage(PageType pageType, const gfx::Rect& frame,
                                                                 const std::string& time) {
  auto page = XRReadingView::create(frame);
  if (const auto& reader = session_->reader()) {
    // The reader hands out the page of that type, with its section and percent.
    page->setPage(reader->page(pageType));
  } else {
    // Without a reader the status line shows no section and a percent of 0, shown as "0.00 %".
    page->setSectionStr(std::string(), 0.f);
  }
  page->setCurTime(time);
  page->setNeedsLayout();
  return page;
}

void XRReadingViewController::chooseTurn(XRTurnPageAnimation mode) {
  // The same mode keeps the turn it has, views and all.
  if (turn_ && turn_->mode() == mode) return;
  auto turn = PageTurn::forMode(mode, *turnHost_);
  // A stored mode this screen does not know turns as a slide.
  if (!turn) turn = PageTurn::forMode(XRTurnPageAnimationSlide, *turnHost_);
  // The old turn takes its views away before it is replaced; the new one is installed only by
  // setPageAnimationToPage.
  if (turn_) turn_->uninstall();
  turn_ = std::move(turn);
}

void XRReadingViewController::changePageAnimation(XRTurnPageAnimation mode) {
  // Modes outside the range from scroll to curl are ignored: nothing is stored and the turn stays.
  if (mode < XRTurnPageAnimationScroll || mode > XRTurnPageAnimationCurl) return;
  ReadConfigManager::sharManager().setTurnPageAnimation(mode);
  chooseTurn(mode);
  setPageAnimationToPage();
}

void XRReadingViewController::setPageAnimationToPage() {
  turn_->install();
  updateView();
}

void XRReadingViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The side panel's contents table feeds the panel's slider; it never moves the ring.
  if (scrollView.tag() == kContentsTableTag) {
    // The slider takes the share scrolled: an offset of 300 in 1200 points of contents gives 0.25;
    // a zero height is skipped so there is no division by zero.
    const double height = scrollView.contentSize().height;
    if (markView_ && markView_->bShouldScroll() && height > 0)
      markView_->setSliderValue(scrollView.contentOffset().y / height);
    return;
  }
  turn_->scrolled(scrollView);
}

void XRReadingViewController::rebuildForMode() { changePageAnimation(turnMode()); }

void XRReadingViewController::updateView() {
  auto v = view();
  // Iterates over a copy because removing views changes the list; only page views go.
  for (auto& sub : std::vector<std::shared_ptr<ui::View>>(v->subviews())) {
    if (std::dynamic_pointer_cast<XRReadingView>(sub)) sub->removeFromSuperview();
  }
  const std::string time = curTimeString();
  ring_.clear();
  turn_->clearPages();
  const auto& reader = session_->reader();
  // Without a reader the ring stays empty and no page is placed.
  if (!reader) return;
  // On the first page the reader is not asked whether it is at the real tail.
  const bool hasPrev = reader->havePrevPage();
  // The lambdas capture time by reference, so the ring may use them only while build runs.
  ring_.build(
      v->bounds().size, hasPrev, hasPrev && reader->isRealTail(nullptr),
      [&](PageType type, const gfx::Rect& frame) { return makePage(type, frame, time); },
      [&](const std::shared_ptr<XRReadingView>& page, PageRing::Slot slot) { turn_->placePage(page, slot); });
  turn_->placeRing();
  // The pages are new, so their bookmark flags are set again.
  updateViewMarkLogo();
}

void XRReadingViewController::makeTitles() { session_->makeTitles(); }

void XRReadingViewController::unloadAllTextView() {
  auto v = view();
  // A picture of the screen covers it while the ring and the turn's views are taken away, so the
  // screen keeps its look in the meantime.
  gfx::Image picture = UIImageEx::imageFromView(*v);
  if (screenShootView_) screenShootView_->removeFromSuperview();
  screenShootView_ = std::make_shared<ui::ImageView>(v->bounds());
  screenShootView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  screenShootView_->setImage(picture);
  v->addSubview(screenShootView_);
  ring_.removeAll();
  turn_->uninstall();
}

void XRReadingViewController::loadAllTextView() {
  if (screenShootView_) {
    screenShootView_->removeFromSuperview();
    screenShootView_.reset();
  }
  // Rebuilds with the stored mode; an unchanged mode keeps the turn, which is installed again.
  changePageAnimation(turnMode());
}

// ---- Jumps.

void XRReadingViewController::updateWithPercent(double percent) {
  // No jump without a reader or while a worker block runs, so one worker block runs at a time.
  if (!session_->reader() || session_->isWorking()) return;
  startAnimation();
  auto me = self();
  session_->jumpToPercent(percent, [me] {
    me->stopAnimation();
    // A percent jump only redraws the turn; a jump to a title or a mark rebuilds it.
    me->turn_->redraw();
  });
}

void XRReadingViewController::updateWithTitile(const std::shared_ptr<JWBookTitle>& title) {
  if (!session_->reader() || !title || session_->isWorking()) return;
  bool offline = false;
  // A chapter out of reach stops the jump; the toast shows only when the reason is being offline,
  // and otherwise the tap does nothing.
  if (session_->chapterOutOfReach(static_cast<int64_t>(title->pos()), &offline)) {
    if (offline) showToast(kChapterNotCachedToast);
    return;
  }
  startAnimation();
  auto me = self();
  session_->jumpToTitle(title, [me] {
    // While a download runs the busy indicator stays up.
    if (!me->lifecycle_->downloading()) me->stopAnimation();
    me->rebuildForMode();
  });
}

void XRReadingViewController::updateWithMark(const std::shared_ptr<JWBookMark>& mark) {
  if (!session_->reader() || !mark || session_->isWorking()) return;
  startAnimation();
  auto me = self();
  session_->jumpToMark(mark, [me] {
    me->stopAnimation();
    me->rebuildForMode();
  });
}

void XRReadingViewController::showToast(const std::string& message, double seconds) {
  // Any busy indicator is stopped first so the message takes its place for the given seconds.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(message, *view(), false, true, seconds);
}
