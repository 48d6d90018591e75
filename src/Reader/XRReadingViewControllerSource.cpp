// The online book's side of the reading screen: switching the open book to another source
// site, queueing its chapters for offline reading, and opening the current chapter's page on
// its source site.
#include <algorithm>
#include <cctype>
#include <mutex>

#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/VQOLBookToc.h"
#include "OnlineSources/ZSBookRequests.h"
#include "OnlineSources/ZSBookToc.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/XRBook.h"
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

namespace {

std::mutex gFactoryMutex;
XRReadingViewController::WebPageFactory gWebPageFactory;

std::string localized(const char* key) { return base::Bundle::localizedString(key); }

// Only web addresses are handed to the web page: a chapter's link comes from the source
// site's list and may name anything.
bool isWebAddress(const std::optional<std::string>& address) {
  if (!address) return false;
  std::string head = address->substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

}  // namespace

void XRReadingViewController::setWebPageFactory(WebPageFactory factory) {
  std::lock_guard<std::mutex> lock(gFactoryMutex);
  gWebPageFactory = std::move(factory);
}

class XRReadingViewController::SourceDelegate : public OLBookSourceViewDelegate {
 public:
  explicit SourceDelegate(std::weak_ptr<XRReadingViewController> controller) : controller_(std::move(controller)) {}
  void olBookSourceViewSourceDidSelected(OLBookSourceView& view, const std::shared_ptr<ZSBookSource>& source) override {
    if (auto controller = controller_.lock()) controller->olBookSourceViewSourceDidSelected(view, source);
  }

 private:
  std::weak_ptr<XRReadingViewController> controller_;
};

class XRReadingViewController::ListDelegate : public JWRequestDelegate {
 public:
  explicit ListDelegate(std::weak_ptr<XRReadingViewController> controller) : controller_(std::move(controller)) {}
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override {
    if (auto controller = controller_.lock()) controller->chapterListArrived(request, true);
  }
  void requestFailed(const std::shared_ptr<JWRequest>& request) override {
    if (auto controller = controller_.lock()) controller->chapterListArrived(request, false);
  }

 private:
  std::weak_ptr<XRReadingViewController> controller_;
};

ui::View& XRReadingViewController::sheetHost() {
  auto nav = navigationController();
  return nav ? *nav->view() : *view();
}

void XRReadingViewController::releaseBookSourceView() { bookSourceView_.reset(); }

// ---- Source change.

void XRReadingViewController::navRightItemClick() { changeSource(); }

void XRReadingViewController::changeSource() {
  releaseBookSourceView();
  ui::View& host = sheetHost();
  bookSourceView_ = OLBookSourceView::initWithFrame(host.bounds(), session_->book()->bookId());
  if (!sourceDelegate_) sourceDelegate_ = std::make_shared<SourceDelegate>(self());
  bookSourceView_->setDelegate(sourceDelegate_);
  bookSourceView_->setSelectedSourceId(session_->book()->bookSourceId());
  bookSourceView_->setBVQOL(session_->book()->isVQOnlineBook());
  bookSourceView_->showInView(&host);
}

void XRReadingViewController::olBookSourceViewSourceDidSelected(OLBookSourceView& picker,
                                                                const std::shared_ptr<ZSBookSource>&) {
  // The picker may go with the field: keep what is read of it first.
  const std::string bookId = picker.bookId();
  if (bookSourceView_ && bookSourceView_.get() == &picker) {
    bookSourceView_->dismiss();
    bookSourceView_.reset();
  }
  makeTitles();
  if (auto record = JWBookManager::manager().getBookFromBookId(bookId)) {
    session_->book()->setBookSource(record->bookSource());
    session_->book()->setBookSourceId(record->bookSourceId());
    session_->book()->setBookSourceName(record->bookSourceName());
  }
  if (!session_->reader()) return;
  session_->reader()->onlineBookDidChangeSource(session_->book());
  auto mark = session_->reader()->saveBookMark();
  if (!mark) return;
  // The same chapter of the new source, or the start of the book when it has fewer chapters.
  if (mark->pos() >= static_cast<uint64_t>(session_->titles().size())) {
    mark->setPos(0);
    mark->setPercent(0);
  }
  mark->setOffset(0);
  updateWithMark(mark);
  refreshOrignalUrl();
}

// ---- A chapter list lost or damaged on disk.

void XRReadingViewController::fetchChapterListAgain() {
  session_->chapterListFetched();
  if (listRequest_) listRequest_->cancel();
  listRequest_.reset();
  const std::string sourceId = session_->book()->bookSourceId();
  if (!sourceId.empty()) {
    if (session_->book()->isVQOnlineBook())
      listRequest_ = VQOLBookTocRequest::create(sourceId);
    else
      listRequest_ = ZSBookTocRequest::create(sourceId);
  }
  if (!listRequest_) return prepareForReader(session_->filePath());
  base::logInfo("reader: the chapter list of " + session_->book()->bookId() + " is fetched again");
  if (!listDelegate_) listDelegate_ = std::make_shared<ListDelegate>(self());
  listRequest_->setDelegate(listDelegate_);
  listRequest_->start();
}

void XRReadingViewController::chapterListArrived(const std::shared_ptr<JWRequest>& request, bool ok) {
  if (request != listRequest_) return;
  listRequest_.reset();
  auto& library = JWBookManager::manager();
  if (!ok) {
    base::logInfo("reader: the chapter list of " + session_->book()->bookId() + " could not be fetched again");
  } else if (auto vq = std::dynamic_pointer_cast<VQOLBookTocRequest>(request)) {
    if (auto toc = vq->toc(); toc && !toc->chapters().empty())
      library.saveVQOnlineBookChapterList(*toc, session_->book()->bookId());
  } else if (auto zs = std::dynamic_pointer_cast<ZSBookTocRequest>(request)) {
    if (auto toc = zs->toc(); toc && !toc->chapters().empty())
      library.saveOnlineBookChapterListWithBookId(*toc, session_->book()->bookId());
  }
  // The busy indicator of the opening is still up: open now, with the list or without it.
  session_->endOpeningWait();
  stopAnimation();
  prepareForReader(session_->filePath());
}

// ---- Chapter caching.

void XRReadingViewController::oldReadingSwapClicked() { doSwapChapter(); }

void XRReadingViewController::doSwapChapter() {
  releaseBookSourceView();
  // Only an online book has chapters to fetch; a local one would sit in the queue as done.
  if (!session_->book()->isOnlineBook()) return;
  auto sheet = std::make_shared<ui::ActionSheet>(
      localized(kSwapSheetTitleKey), localized("Cancel"),
      std::vector<std::string>{localized(kSwapAllKey), localized(kSwapBack50Key), localized(kSwapAllBackKey)});
  std::weak_ptr<XRReadingViewController> weak = self();
  sheet->clickedButtonAtIndex = [weak](int index) {
    if (auto controller = weak.lock()) controller->actionSheetClickedButtonAtIndex(index);
  };
  sheet->showInView(&sheetHost());
}

void XRReadingViewController::actionSheetClickedButtonAtIndex(int index) {
  auto& queue = OLBookSwapManager::manager();
  const int64_t from = session_->reader() ? session_->reader()->getVisiableSectionNum() : 0;
  bool queued = false;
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
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(localized(queued ? kSwapQueuedKey : kSwapAlreadyQueuedKey), sheetHost(), false,
                                        true, kToastSeconds);
}

// ---- The original web page.

std::optional<std::string> XRReadingViewController::currentChapterAddress() {
  if (!session_->reader()) return std::nullopt;
  return session_->reader()->getCurChapterSourceURLWithPercent(session_->reader()->getPercent());
}

void XRReadingViewController::refreshOrignalUrl() {
  if (oldOriginalReadView_) oldOriginalReadView_->configOriginalUrlLabel(currentChapterAddress().value_or(""));
}

void XRReadingViewController::oldReadingOriginalUrlReadViewClicked() { askForOriginalPage(false); }

void XRReadingViewController::showRight() { askForOriginalPage(true); }

void XRReadingViewController::askForOriginalPage(bool fromWindowRoot) {
  releaseBookSourceView();
  auto alert =
      std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), localized(kRightNoticeKey),
                                      kRightNoticeCancel, std::vector<std::string>{kRightNoticeOpen});
  std::weak_ptr<XRReadingViewController> weak = self();
  alert->otherAction = [weak, fromWindowRoot](int) {
    if (auto controller = weak.lock()) controller->openOriginalPage(fromWindowRoot);
  };
  alert->show();
}

void XRReadingViewController::openOriginalPage(bool fromWindowRoot) {
  // The status bar keeps its orientation on a tablet while the page is up.
  if (ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad) {
    readerapp::setShouldAutoRotateStatusBar(false);
  }
  const auto address = currentChapterAddress();
  if (!isWebAddress(address)) return;
  WebPageFactory factory;
  {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    factory = gWebPageFactory;
  }
  if (!factory) return;
  auto nav = MCNavigationController::create(factory(*address, session_->book()->bookSourceName()));
  std::shared_ptr<ui::ViewController> presenter;
  if (fromWindowRoot) {
    auto window = view()->window();
    presenter = window ? ui::rootViewController(*window) : nullptr;
  } else {
    presenter = navigationController();
  }
  if (presenter) presenter->presentViewController(nav, true);
}
