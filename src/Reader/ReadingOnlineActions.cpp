/*
 * Carries out the online-book actions for the reading screen. It holds the shared session and only
 * a weak reference to the screen, so once the screen is gone each step returns early. A source
 * change shows the picker on the navigation controller's view, or on the screen's view without
 * one; a pick copies the library record's source fields onto the session's book, rebuilds the
 * titles and moves the reader to a bookmark bounded by the new list. The chapter-list fetch keeps
 * one request in listRequest_, saves a non-empty answer to the library and then has the screen
 * open the file either way. The caching sheet queues chapters in the swap manager, and the
 * original-page path shows a notice before presenting a page built by the process-wide factory.
 */
#include "Reader/ReadingOnlineActions.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/ZSBookRequests.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/ReadingSession.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Bundle.h"
#include "base/Log.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"
#include "Utilites/TextHelpers.h"

using textutil::localized;

namespace {

// Guards gWebPageFactory, which the static setter writes; openOriginalPage copies the factory
// under the lock and calls the copy outside it.
std::mutex gFactoryMutex;
ReadingOnlineActions::WebPageFactory gWebPageFactory;

// Only web addresses are handed to the web page: a chapter's link comes from the source
// site's list and may name anything.
bool isWebAddress(const std::optional<std::string>& address) {
  if (!address) return false;
  const std::string head = textutil::lower(address->substr(0, 8));
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

}  // namespace

// Replaces the factory for every instance. An empty function makes openOriginalPage return without
// presenting anything.
void ReadingOnlineActions::setWebPageFactory(WebPageFactory factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gWebPageFactory = std::move(factory);
}

ReadingOnlineActions::ReadingOnlineActions(std::shared_ptr<ReadingSession> session,
                                           std::weak_ptr<XRReadingViewController> screen)
    : session_(std::move(session)), screen_(std::move(screen)) {}

// Withdraws an outstanding chapter-list fetch so that it does not outlive the actions.
ReadingOnlineActions::~ReadingOnlineActions() {
  if (listRequest_) listRequest_->cancel();
}

// Returns null once the screen is gone, and every caller then returns without showing anything.
ui::View* ReadingOnlineActions::sheetHost() const {
  auto screen = screen_.lock();
  if (!screen) return nullptr;
  auto nav = screen->navigationController();
  return nav ? nav->view().get() : screen->view().get();
}

// ---- Source change.

void ReadingOnlineActions::changeSource() {
  // A picker still held from before is let go first, so at most one is held at a time.
  bookSourceView_.reset();
  ui::View* host = sheetHost();
  if (!host) return;
  bookSourceView_ = OLBookSourceView::initWithFrame(host->bounds(), session_->book()->bookId());
  // The delegate is a weak reference, so the picker does not keep the actions alive.
  bookSourceView_->setDelegate(weak_from_this());
  bookSourceView_->setSelectedSourceId(session_->book()->bookSourceId());
  bookSourceView_->setBVQOL(session_->book()->isVQOnlineBook());
  bookSourceView_->showInView(host);
}

void ReadingOnlineActions::olBookSourceViewSourceDidSelected(OLBookSourceView& picker,
                                                             const std::shared_ptr<ZSBookSource>&) {
  // The picker may go with the field: keep what is read of it first.
  const std::string bookId = picker.bookId();
  // Only the picker this object holds is dismissed; a pick from any other picker still updates the
  // book.
  if (bookSourceView_ && bookSourceView_.get() == &picker) {
    bookSourceView_->dismiss();
    bookSourceView_.reset();
  }
  // The titles are rebuilt here, and their count bounds the saved chapter below.
  session_->makeTitles();
  auto book = session_->book();
  // The library's record for the picked book id carries the chosen source; its source, id and name
  // are copied onto the session's book, which the reader is then given.
  if (auto record = JWBookManager::manager().getBookFromBookId(bookId)) {
    book->setBookSource(record->bookSource());
    book->setBookSourceId(record->bookSourceId());
    book->setBookSourceName(record->bookSourceName());
  }
  auto reader = session_->reader();
  if (!reader) return;
  reader->onlineBookDidChangeSource(book);
  auto mark = reader->saveBookMark();
  if (!mark) return;
  // The same chapter of the new source, or the start of the book when it has fewer chapters.
  if (mark->pos() >= static_cast<uint64_t>(session_->titles().size())) {
    mark->setPos(0);
    mark->setPercent(0);
  }
  mark->setOffset(0);
  // The screen moves to the mark and refreshes the web-address bar. With the screen gone, the new
  // source still stays on the book.
  if (auto screen = screen_.lock()) {
    screen->updateWithMark(mark);
    screen->refreshOrignalUrl();
  }
}

// ---- A chapter list lost or damaged on disk.

void ReadingOnlineActions::fetchChapterListAgain() {
  session_->chapterListFetched();
  if (listRequest_) listRequest_->cancel();
  listRequest_.reset();
  auto book = session_->book();
  const std::string sourceId = book->bookSourceId();
  // Without a source id no request is made, and the screen opens the file at once with whatever
  // list is on disk.
  if (!sourceId.empty()) {
    if (book->isVQOnlineBook())
      listRequest_ = VQOLBookTocRequest::create(sourceId);
    else
      listRequest_ = ZSBookTocRequest::create(sourceId);
  }
  if (!listRequest_) {
    if (auto screen = screen_.lock()) screen->prepareForReader(session_->filePath());
    return;
  }
  base::logInfo("reader: the chapter list of " + book->bookId() + " is fetched again");
  std::weak_ptr<ReadingOnlineActions> weak = weak_from_this();
  // The request calls back through a weak reference to the member callbacks, which both lead to
  // chapterListArrived.
  listRequest_->start(weak, &ReadingOnlineActions::requestCompleted, &ReadingOnlineActions::requestFailed);
}

void ReadingOnlineActions::chapterListArrived(const std::shared_ptr<JWRequest>& request, bool ok) {
  // Only the fetch held answers: fetching again withdraws the earlier one.
  listRequest_.reset();
  auto& library = JWBookManager::manager();
  const std::string bookId = session_->book()->bookId();
  // A failure is only logged. An empty list is never saved, so the list on disk is replaced only
  // by one that has chapters.
  if (!ok) {
    base::logInfo("reader: the chapter list of " + bookId + " could not be fetched again");
  } else if (auto vq = std::dynamic_pointer_cast<VQOLBookTocRequest>(request)) {
    if (auto toc = vq->toc(); toc && !toc->chapters().empty()) library.saveVQOnlineBookChapterList(*toc, bookId);
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookTocRequest>(request)) {
    if (auto toc = zs->toc(); toc && !toc->chapters().empty())
      library.saveOnlineBookChapterListWithBookId(*toc, bookId);
  }
  // The busy indicator of the opening is still up: open now, with the list or without it.
  session_->endOpeningWait();
  // The screen stops its busy indicator and opens the file through prepareForReader, whether or
  // not a list was saved.
  if (auto screen = screen_.lock()) {
    screen->stopAnimation();
    screen->prepareForReader(session_->filePath());
  }
}

// ---- Chapter caching.

void ReadingOnlineActions::doSwapChapter() {
  // Any picker still held is let go before the caching sheet is shown.
  bookSourceView_.reset();
  // Only an online book has chapters to fetch; a local one would sit in the queue as done.
  if (!session_->book()->isOnlineBook()) return;
  ui::View* host = sheetHost();
  if (!host) return;
  auto sheet =
      std::make_shared<ui::ActionSheet>(localized(XRReadingViewController::kSwapSheetTitleKey), localized("Cancel"),
                                        std::vector<std::string>{localized(XRReadingViewController::kSwapAllKey),
                                                                 localized(XRReadingViewController::kSwapBack50Key),
                                                                 localized(XRReadingViewController::kSwapAllBackKey)});
  std::weak_ptr<ReadingOnlineActions> weak = weak_from_this();
  sheet->clickedButtonAtIndex = [weak](int index) {
    if (auto actions = weak.lock()) actions->actionSheetClickedButtonAtIndex(index);
  };
  sheet->showInView(host);
}

void ReadingOnlineActions::actionSheetClickedButtonAtIndex(int index) {
  auto& queue = OLBookSwapManager::manager();
  // The visible section is where the two "from here" choices start; with no reader they start at
  // chapter 0.
  const int64_t from = session_->reader() ? session_->reader()->getVisiableSectionNum() : 0;
  bool queued = false;
  // Button 1 queues kSwapBackLength (50) chapters from the visible one; button 2 queues from it
  // with length 0; button 0 queues from chapter 0 with length 0. Any other index returns without a
  // toast.
  switch (index) {
    case 0:
      queued = queue.addSwapBook(session_->book(), 0, 0);
      break;
    case 1:
      queued = queue.addSwapBook(session_->book(), from, kSwapBackLength);
      break;
    case 2:
      queued = queue.addSwapBook(session_->book(), from, 0);
      break;
    default:
      return;
  }
  ui::View* host = sheetHost();
  if (!host) return;
  // The running toast is stopped so the new one replaces it. addSwapBook's result picks the queued
  // message or the already-queued one.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(
      localized(queued ? XRReadingViewController::kSwapQueuedKey : XRReadingViewController::kSwapAlreadyQueuedKey),
      *host, false, true, XRReadingViewController::kToastSeconds);
}

// ---- The original web page.

std::optional<std::string> ReadingOnlineActions::currentChapterAddress() const {
  auto reader = session_->reader();
  if (!reader) return std::nullopt;
  // The address is the one for the reader's current percent. With no reader there is none, and the
  // page does not open.
  return reader->getCurChapterSourceURLWithPercent(reader->getPercent());
}

void ReadingOnlineActions::askForOriginalPage(bool fromWindowRoot) {
  bookSourceView_.reset();
  auto alert = std::make_shared<ui::AlertView>(
      base::Bundle::infoString("CFBundleDisplayName"), localized(XRReadingViewController::kRightNoticeKey),
      XRReadingViewController::kRightNoticeCancel, std::vector<std::string>{XRReadingViewController::kRightNoticeOpen});
  std::weak_ptr<ReadingOnlineActions> weak = weak_from_this();
  // The alert calls back only through a weak reference: if the actions are gone by the time the
  // user answers, nothing opens.
  alert->otherAction = [weak, fromWindowRoot](int) {
    if (auto actions = weak.lock()) actions->openOriginalPage(fromWindowRoot);
  };
  alert->show();
}

void ReadingOnlineActions::openOriginalPage(bool fromWindowRoot) {
  // The status bar keeps its orientation on a tablet while the page is up.
  if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) {
    readerapp::setShouldAutoRotateStatusBar(false);
  }
  const auto address = currentChapterAddress();
  // Anything but an http or https address ends the call here, without a page.
  if (!isWebAddress(address)) return;
  WebPageFactory factory;
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    factory = gWebPageFactory;
  }
  auto screen = screen_.lock();
  if (!factory || !screen) return;
  // The factory's page, titled with the book's source name, is wrapped in a navigation controller
  // and presented with animation.
  auto nav = MCNavigationController::create(factory(*address, session_->book()->bookSourceName()));
  std::shared_ptr<ui::ViewController> presenter;
  // From the window root, the root controller of the screen's window presents the page; otherwise
  // the screen's navigation controller does. With neither presenter, nothing is shown.
  if (fromWindowRoot) {
    auto window = screen->view()->window();
    presenter = window ? ui::rootViewController(*window) : nullptr;
  } else {
    presenter = screen->navigationController();
  }
  if (presenter) presenter->presentViewController(nav, true);
}
