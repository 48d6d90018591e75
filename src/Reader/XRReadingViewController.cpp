#include "Reader/XRReadingViewController.h"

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
#include "Reader/XRReadingAppLink.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/UserDefaults.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---- Creation.

std::shared_ptr<XRReadingViewController> XRReadingViewController::create(const XRBook& book) {
  std::shared_ptr<XRReadingViewController> controller(new XRReadingViewController());
  controller->initWithBook(book);
  return controller;
}

std::shared_ptr<XRReadingViewController> XRReadingViewController::self() {
  return std::static_pointer_cast<XRReadingViewController>(sharedController());
}

void XRReadingViewController::releaseOnMain(std::shared_ptr<XRReadingViewController>& me) {
  base::postOnMain([keep = std::move(me)] {});
}

void XRReadingViewController::initWithBook(const XRBook& book) {
  book_ = std::make_shared<XRBook>();
  if (auto dict = book.proxyForJson()) book_->initWithDictionary(*dict);
  std::weak_ptr<XRReadingViewController> weak = self();
  timer_ = base::Timer::scheduled(kClockInterval, true, [weak](base::Timer&) {
    if (auto controller = weak.lock()) controller->updateTimer();
  });
  clock24_ = ToolUtility::Is24HourFormat();
}

XRReadingViewController::~XRReadingViewController() {
  // Network A's natives are asked for again for the screens outside the reader; the
  // chapter-change switcher lets go of this screen.
  XRReaderAds::readerClosed();
  if (timer_) timer_->invalidate();
  if (listRequest_) listRequest_->cancel();
  readerapp::setIdleTimerDisabled(false);
  if (JWNetworkStatusManagement::shareManager().isNetworkConnect()) unloadScreenAd();
  if (rightArrowButton_) rightArrowButton_->removeFromSuperview();
  if (blView_) blView_->removeFromSuperview();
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
  root->setClipsToBounds(true);
  root->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  setView(root);
  setWantsFullScreenLayout(true);
  const double w = root->bounds().width();
  bgView_ = JWMainBackView::create(root->bounds());
  bgView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->insertSubview(bgView_, 0);
  prevTextView_ = curTextView_ = nextTextView_ = nullptr;
  addMarkView_ = DrawAddMarkView::create(gfx::Rect(0, -44, w, 44));
  addMarkView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  root->addSubview(addMarkView_);
  markLogoView_ = std::make_shared<BookMarkLogoView>(gfx::Rect(w - 64, 0, 32, 43));
  markLogoView_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
  markLogoView_->setAlpha(0);
  root->addSubview(markLogoView_);
  tap_ = std::make_shared<ui::TapGestureRecognizer>();
  tap_->addTarget(self(), &XRReadingViewController::tap);
  tap_->setDelegate(self());
  tap_->setDelaysTouchesBegan(false);
  tap_->setCancelsTouchesInView(false);
  root->addGestureRecognizer(tap_);
}

void XRReadingViewController::viewDidLoad() {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  auto& config = ReadConfigManager::sharManager();
  readerapp::setIdleTimerDisabled(config.getScreenNoFade());
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  auto me = self();

  oldToolBar_ = OldReadingToolBar::create(gfx::Rect(0, h, w, kToolBarHeight));
  oldToolBar_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  oldToolBar_->setDelegate(me);
  v->addSubview(oldToolBar_);
  oldOriginalReadView_ = std::make_shared<OldReadingOriginalUrlReadView>(gfx::Rect(0, -30, w, 30));
  oldOriginalReadView_->setDelegate(me);
  v->addSubview(oldOriginalReadView_);
  percentSliderView_ = std::make_shared<JWPercentView>(gfx::Rect(0, h - 119.5, w, 65), 0);
  percentSliderView_->setDelegate(me);
  percentSliderView_->setAlpha(0);
  if (book_->bookType() == 0) v->addSubview(percentSliderView_);
  markBtn_ = ui::Button::create(ui::ButtonType::Custom);
  markBtn_->setFrame(gfx::Rect());
  markBtn_->addTarget(me, &XRReadingViewController::markBtnUp, ui::ControlEventTouchUpInside);
  v->addSubview(markBtn_);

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
  base::UserDefaults::standard().setString(kLastReadBookPathKey, book_->bookPath());
  auto& center = base::NotificationCenter::defaultCenter();
  std::weak_ptr<XRReadingViewController> weak = me;
  auto on = [weak](void (XRReadingViewController::*handler)()) {
    return [weak, handler](const base::Notification&) {
      if (auto c = weak.lock()) ((*c).*handler)();
    };
  };
  if (book_->isOnlineBook()) {
    networkDownObservation_ =
        center.addObserver("networkDisconnectNoti", nullptr, on(&XRReadingViewController::networkDisconnected));
    networkUpObservation_ =
        center.addObserver("networkConnectNoti", nullptr, on(&XRReadingViewController::networkConnected));
  }
  initScrollTextView();
  filePath_ = book_->bookPath();
  prepareForReader(filePath_);

  const std::pair<const char*, void (XRReadingViewController::*)()> observers[] = {
      {"readingCurTimeNotification", &XRReadingViewController::updateTimer},
      {"ysDownloadingChapterNoti", &XRReadingViewController::ysStartSwaping},
      {"ysDownloadingFinishedNoti", &XRReadingViewController::ysFinishedSwaping},
      {"firstPageNoti", &XRReadingViewController::firstPageNoti},
      {"lastPageNoti", &XRReadingViewController::lastPageNoti},
      {"checkOnlineBookUpdatedFinished", &XRReadingViewController::checkOnlineBookUpdateFinished},
      {"bookmarkupdate", &XRReadingViewController::didBookMarkNotification},
      {"gotoBackground", &XRReadingViewController::gotoBackgroundNotification},
      {"gotoForgeround", &XRReadingViewController::gotoForgegroundNotification},
      {"bookmarkLogoUpdate", &XRReadingViewController::updateViewMarkLogo},
      {"adRemoveUpdateFinished", &XRReadingViewController::adRemoveUpdateFinished},
  };
  for (const auto& [name, handler] : observers) observations_.push_back(center.addObserver(name, nullptr, on(handler)));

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
  if (blView_->superview() == window)
    window->bringSubviewToFront(blView_.get());
  else
    window->addSubview(blView_);
}

void XRReadingViewController::startAnimation() {
  auto nav = navigationController();
  ui::View& over = nav ? *nav->view() : *view();
  JWAnimationView::animationWithMessage(std::nullopt, over, false, false, 0);
}

void XRReadingViewController::stopAnimation() { JWAnimationView::stopAnimation(); }

gfx::Rect XRReadingViewController::getLayoutRect() const {
  auto v = const_cast<XRReadingViewController*>(this)->view();
  return gfx::Rect(0, 0, v->bounds().width(),
                   v->bounds().height() - ReadConfigManager::sharManager().getAdjustOffsetY());
}

// ---- Opening.

int64_t XRReadingViewController::onlineChapterCount() const {
  auto& library = JWBookManager::manager();
  if (book_->isVQOnlineBook()) {
    auto toc = library.getVQOnlineBookChapterListWithBookId(book_->bookId());
    return toc ? static_cast<int64_t>(toc->chapters().size()) : 0;
  }
  auto toc = library.getOnlineBookChapterListWithBookId(book_->bookId());
  return toc ? static_cast<int64_t>(toc->chapters().size()) : 0;
}

bool XRReadingViewController::isOnlineChapterCached(int64_t n) const {
  auto& library = JWBookManager::manager();
  if (n < 0) return false;
  if (book_->isVQOnlineBook()) {
    auto toc = library.getVQOnlineBookChapterListWithBookId(book_->bookId());
    if (!toc || n >= static_cast<int64_t>(toc->chapters().size())) return false;
    return library.isVQChapterTextExist(toc->chapters()[static_cast<size_t>(n)].get(), book_->bookId());
  }
  auto toc = library.getOnlineBookChapterListWithBookId(book_->bookId());
  if (!toc || n >= static_cast<int64_t>(toc->chapters().size())) return false;
  return library.isChapterTextExistWithBookId(toc->chapters()[static_cast<size_t>(n)].get(), book_->bookId());
}

void XRReadingViewController::moveReaderToMark(TextReader& reader, const XRBook& book,
                                               const std::shared_ptr<JWBookMark>& saved, int64_t chapterCount) {
  auto mark = std::make_shared<JWBookMark>(*saved);
  if (mark->offset() < 0) mark->setOffset(0);
  if (book.isOnlineBook()) {
    // A chapter past the stored list (a shorter list after a source change, an edited file)
    // is read as the last chapter.
    if (chapterCount > 0 && static_cast<int64_t>(mark->pos()) >= chapterCount) {
      mark->setPos(static_cast<uint64_t>(chapterCount - 1));
      mark->setOffset(INT64_MAX / 4);
    }
  }
  if (!reader.updateWithBookMark(mark)) {
    // Outside the book: the nearest end, by the stored percent when it is a number.
    float percent = mark->percent();
    if (!(percent >= 0)) percent = 0;
    if (percent > 100) percent = 100;
    if (book.bookType() == 0 || book.bookType() == 1) {
      // A place past the end of the file (or of the sections) is the book's last page.
      if (mark->pos() == 0) {
        reader.updateWithPercent(0);
      } else if (percent < 100 && reader.updateWithPercent(percent)) {
      } else {
        reader.updateWithPercent(100);
        for (int guard = 0; guard < 100000 && reader.getNextPageFirstLineIndex(); ++guard) {
        }
      }
    } else {
      auto first = std::make_shared<JWBookMark>();
      reader.updateWithBookMark(first);
    }
    return;
  }
  // An offset past the chapter's end puts the reader before its chapter: page forward to the
  // chapter's last page instead.
  if (mark->pos() > 0 && reader.getVisiableSection() < static_cast<int64_t>(mark->pos())) {
    auto start = std::make_shared<JWBookMark>(*mark);
    start->setOffset(0);
    reader.updateWithBookMark(start);
    const int64_t chapter = static_cast<int64_t>(mark->pos());
    while (reader.haveNextPage() && !reader.isRealTail(nullptr)) {
      if (!reader.getNextPageFirstLineIndex()) break;
      if (reader.getVisiableSection() != chapter) {
        reader.getPrePageFirstLineIndex();
        break;
      }
    }
  }
}

void XRReadingViewController::prepareForReader(const std::string& path) {
  startAnimation();
  working_ = true;
  auto me = self();
  const gfx::Rect frame = getLayoutRect();
  base::async(base::Queue::Default, [me, path, frame]() mutable {
    const bool online = me->book_->isOnlineBook();
    // An online book without a usable chapter list cannot be placed: fetch the list again
    // first (once), and never save a position while it is missing.
    const int64_t chapterCount = online ? me->onlineChapterCount() : 0;
    if (online && chapterCount == 0 && !me->listFetched_) {
      base::sync(base::Queue::Main, [me] { me->fetchChapterListAgain(); });
      releaseOnMain(me);
      return;
    }
    const bool unplaced = online && chapterCount == 0;
    auto saved = ReadBehaveManager::shareManager().getReadEnv(path, online);
    bool firstOpen = saved == nullptr;
    bool keep = false;
    if (saved && online && JWNetworkStatusManagement::shareManager().networkStatus() == 0) {
      firstOpen = !me->isOnlineChapterCached(static_cast<int64_t>(saved->pos()));
      keep = firstOpen;
    }
    auto reader = std::make_shared<TextReader>(me->book_->bookFullPath(), frame, firstOpen, me->book_);
    if (!firstOpen) {
      moveReaderToMark(*reader, *me->book_, saved, chapterCount);
    } else if (!saved && !unplaced && me->book_->progress() > 0) {
      // The position record is missing or was unreadable: the library's percent still places
      // the book near where it was left (an online book at the start of that chapter).
      const double progress = std::min(100.0, me->book_->progress());
      if (online) {
        auto mark = std::make_shared<JWBookMark>();
        const auto chapter = static_cast<int64_t>(progress / 100.0 * static_cast<double>(chapterCount));
        mark->setPos(static_cast<uint64_t>(std::clamp<int64_t>(chapter, 0, chapterCount - 1)));
        mark->setPercent(static_cast<float>(progress));
        moveReaderToMark(*reader, *me->book_, mark, chapterCount);
      } else {
        reader->updateWithPercent(static_cast<float>(progress));
      }
    }
    base::sync(base::Queue::Main, [me, reader, keep, unplaced] {
      me->keepSavedPosition_ = keep;
      me->bookUnplaced_ = unplaced;
      me->openingMainStep(reader);
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::openingMainStep(std::shared_ptr<TextReader> reader) {
  working_ = false;
  stopAnimation();
  textReader_ = std::move(reader);
  auto v = view();
  const double w = v->bounds().width(), h = v->bounds().height();
  markView_ = std::make_shared<JWBookMarkView>(gfx::Rect(-37 - w, 20, w, h - 20));
  markView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  markView_->setDelegate(self());
  markView_->setBookMarkViewMode(JWBookMarkViewHidden);
  const std::string path = lower(filePath_);
  if (endsWith(path, ".epub")) {
    makeTitles();
    markView_->reloadData();
  } else if (endsWith(path, ".txt")) {
    auto titles = ReadBehaveManager::shareManager().getTitleArray(filePath_, book_->isOnlineBook());
    if (titles)
      titleArray_ = *titles;
    else
      markView_->showNoTitleButton(true);
  } else if (path.find("zsonlinereaddata") != std::string::npos || path.find("vqonlinereaddata") != std::string::npos) {
    makeTitles();
    markView_->reloadData();
  }
  v->addSubview(markView_);
  changePageAnimation(ReadConfigManager::sharManager().getTurnPageAnimation());
  notePosition();
  chapterStatistics_.start(textReader_->getSectionNum(textReader_->getPercent()));
}

void XRReadingViewController::doLayoutAnimation() {
  if (!textReader_) return;
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
  working_ = true;
  auto me = self();
  const gfx::Rect frame = getLayoutRect();
  base::async(base::Queue::Default, [me, frame]() mutable {
    me->textReader_->resetPageInfo(frame);
    base::sync(base::Queue::Main, [me] {
      me->working_ = false;
      me->stopAnimation();
      me->updateView();
      me->notePosition();
      auto v = me->view();
      const double w = v->bounds().width(), h = v->bounds().height();
      me->oldToolBar_->setToolBarHidden(false);
      if (me->isManueMode_) {
        me->oldToolBar_->setFrame(gfx::Rect(0, h - kToolBarHeight, w, kToolBarHeight));
        me->markView_->setFrame(me->markView_->bookMarkViewMode() == JWBookMarkViewFull ? gfx::Rect(0, 20, w, h - 20)
                                                                                        : gfx::Rect(-w, 20, w, h - 20));
      } else {
        me->markView_->setFrame(gfx::Rect(-37 - w, 20, w, h - 20));
        me->oldToolBar_->setFrame(gfx::Rect(0, h, w, kToolBarHeight));
      }
      me->markBtn_->setFrame(gfx::Rect());
      me->rightArrowButton_->setFrame(gfx::Rect());
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::notePosition() {
  if (!textReader_) return;
  notedMark_ = textReader_->saveBookMark();
  notedPercent_ = textReader_->getPercent();
  haveNoted_ = true;
}

// ---- The ring.

int64_t XRReadingViewController::turnMode() const { return ReadConfigManager::sharManager().getTurnPageAnimation(); }

std::shared_ptr<XRReadingView> XRReadingViewController::makePage(int64_t pageType, const gfx::Rect& frame,
                                                                 const std::string& time) {
  auto page = XRReadingView::create(frame);
  page->setTextReader(textReader_, pageType);
  const float p = textReader_ ? textReader_->getPercentWithPageType(pageType) : 0.f;
  page->setSectionStr(textReader_ ? textReader_->getSectionName(p) : std::string(), p);
  page->setCurTime(time);
  page->setNeedsLayout();
  return page;
}

void XRReadingViewController::addPage(const std::shared_ptr<XRReadingView>& page, int64_t slot) {
  if (pageModel_ && slot >= 0 && slot <= 2) pageModel_->setPageVCWithView(page, slot);
}

void XRReadingViewController::changePageAnimation(int64_t mode) {
  if (mode < XRTurnPageScroll || mode > XRTurnPageCurl) return;
  ReadConfigManager::sharManager().setTurnPageAnimation(XRTurnPageAnimation(mode));
  if (mode == XRTurnPageScroll)
    initScrollTextView();
  else
    destoryScrollTextView();
  if (mode == XRTurnPageCurl) return setPageAnimationToPage();
  destroyPageControl();
  updateView();
}

void XRReadingViewController::rebuildForMode() { changePageAnimation(turnMode()); }

void XRReadingViewController::updateView() {
  auto v = view();
  for (auto& sub : std::vector<std::shared_ptr<ui::View>>(v->subviews())) {
    if (std::dynamic_pointer_cast<XRReadingView>(sub)) sub->removeFromSuperview();
  }
  const std::string time = curTimeString();
  nextTextView_ = curTextView_ = prevTextView_ = nullptr;
  if (pageModel_) pageModel_->clearPageVC();
  if (!textReader_) return;
  const double w = v->bounds().width(), h = v->bounds().height();
  auto place = [&](const std::shared_ptr<XRReadingView>& page, int64_t slot) {
    if (!placePageInCurl(page, slot)) v->insertSubviewBelow(page, addMarkView_.get());
  };
  if (textReader_->havePrevPage()) {
    prevTextView_ = makePage(XRPageTypePrev, gfx::Rect(-w, 0, w, h), time);
    prevTextView_->setNeedsDisplay();
    place(prevTextView_, 0);
    curTextView_ = makePage(XRPageTypeCurrent, gfx::Rect(0, 0, w, h), time);
    curTextView_->setNeedsDisplay();
    place(curTextView_, 1);
    if (!textReader_->isRealTail(nullptr)) {
      nextTextView_ = makePage(XRPageTypeNext, gfx::Rect(w, 0, w, h), time);
      nextTextView_->setNeedsDisplay();
      place(nextTextView_, 2);
    }
  } else {
    curTextView_ = makePage(XRPageTypeCurrent, gfx::Rect(0, 0, w, h), time);
    place(curTextView_, 1);
    nextTextView_ = makePage(XRPageTypeNext, gfx::Rect(w, 0, w, h), time);
    place(nextTextView_, 2);
  }
  placeRingInScrollTextView();
  showCurlCurrentPage();
  updateViewMarkLogo();
}

std::optional<int64_t> XRReadingViewController::markOnPage(double from, double to) {
  int64_t index = 0;
  if (!ReadBehaveManager::shareManager().existMarkOfFile(filePath_, from, to, &index, book_->isOnlineBook())) {
    return std::nullopt;
  }
  return index;
}

void XRReadingViewController::updateViewMarkLogo() {
  takeRingFromCurl();
  auto flag = [this](XRReadingView& page, double to) {
    const auto index = markOnPage(page.percent(), to);
    page.setIsHaveMark(index.has_value());
    if (index) page.setMarkIndex(*index);
  };
  if (prevTextView_ && curTextView_) flag(*prevTextView_, curTextView_->percent());
  if (!curTextView_) {
    showBookMarkLogoView(false);
    return;
  }
  flag(*curTextView_, nextTextView_ ? nextTextView_->percent() : curTextView_->percent());
  showBookMarkLogoView(curTextView_->isHaveMark());
}

void XRReadingViewController::showBookMarkLogoView(bool show) {
  if (!markLogoView_) return;
  auto ribbon = markLogoView_;
  ui::View::animate(0.3, [ribbon, show] { ribbon->setAlpha(show ? 1 : 0); });
}

void XRReadingViewController::makeTitles() {
  titleArray_.clear();
  const bool online = book_->isOnlineBook();
  auto& records = ReadBehaveManager::shareManager();
  auto titles = records.getTitleArray(filePath_, online);
  if (!titles && textReader_) {
    textReader_->makeTitles();
    titles = records.getTitleArray(filePath_, online);
  }
  if (titles) titleArray_ = *titles;
}

void XRReadingViewController::unloadAllTextView() {
  auto v = view();
  gfx::Image picture = UIImageEx::imageFromView(*v);
  if (screenShootView_) screenShootView_->removeFromSuperview();
  screenShootView_ = std::make_shared<ui::ImageView>(v->bounds());
  screenShootView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  screenShootView_->setImage(picture);
  v->addSubview(screenShootView_);
  for (auto* page : {&prevTextView_, &curTextView_, &nextTextView_}) {
    if (*page) (*page)->removeFromSuperview();
    page->reset();
  }
  destroyPageControl();
  unloadScrollTextView();
}

void XRReadingViewController::loadAllTextView() {
  if (screenShootView_) {
    screenShootView_->removeFromSuperview();
    screenShootView_.reset();
  }
  changePageAnimation(turnMode());
}

// ---- Jumps.

void XRReadingViewController::updateWithPercent(double percent) {
  if (!textReader_ || working_) return;
  bBreakLining_ = true;
  startAnimation();
  working_ = true;
  userMoved();
  auto me = self();
  base::async(base::Queue::Default, [me, percent]() mutable {
    me->textReader_->updateWithPercent(static_cast<float>(percent));
    base::sync(base::Queue::Main, [me] {
      me->working_ = false;
      me->bBreakLining_ = false;
      me->stopAnimation();
      me->updateView();
      me->notePosition();
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::updateWithTitile(const std::shared_ptr<JWBookTitle>& title) {
  if (!textReader_ || !title || working_) return;
  bBreakLining_ = true;
  if (book_->isOnlineBook()) {
    // An entry past the stored chapter list (the list of another source) counts as not cached.
    const bool inList = title->pos() < static_cast<uint64_t>(std::max<int64_t>(0, onlineChapterCount()));
    const bool offline = JWNetworkStatusManagement::shareManager().networkStatus() == 0;
    if (!inList || (offline && !isOnlineChapterCached(static_cast<int64_t>(title->pos())))) {
      if (offline) showToast(kChapterNotCachedToast);
      bBreakLining_ = false;
      return;
    }
  }
  startAnimation();
  working_ = true;
  userMoved();
  auto me = self();
  base::async(base::Queue::Default, [me, title]() mutable {
    me->textReader_->updateWithBookTitle(title);
    base::sync(base::Queue::Main, [me] {
      me->working_ = false;
      me->bBreakLining_ = false;
      if (!me->bOnlineBookDownloading_) me->stopAnimation();
      me->changePageAnimation(me->turnMode());
      me->notePosition();
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::updateWithMark(const std::shared_ptr<JWBookMark>& mark) {
  if (!textReader_ || !mark || working_) return;
  bBreakLining_ = true;
  startAnimation();
  working_ = true;
  userMoved();
  auto me = self();
  base::async(base::Queue::Default, [me, mark]() mutable {
    me->textReader_->updateWithBookMark(mark);
    base::sync(base::Queue::Main, [me] {
      me->working_ = false;
      me->bBreakLining_ = false;
      me->stopAnimation();
      me->changePageAnimation(me->turnMode());
      me->notePosition();
    });
    releaseOnMain(me);
  });
}

void XRReadingViewController::showToast(const std::string& message, double seconds) {
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(message, *view(), false, true, seconds);
}
