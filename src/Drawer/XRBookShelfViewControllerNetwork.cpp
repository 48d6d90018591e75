// The grid shelf's network side: the check whether online books have new chapters (one batch
// request for the maker's books, one chapter-list request at a time for ZS books), the download
// tiles, and the house-ad tiles the maker's server places on the shelf. Main thread only.
#include "Drawer/XRBookShelfViewController.h"

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "OnlineSources/ZSBookRequests.h"
#include "OnlineSources/Records/ZSBookToc.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Store/JWDownloader.h"
#include "Utilites/ToolUtility.h"
#include "base/Bundle.h"
#include "base/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "Utilites/NotificationNames.h"

namespace {

// Parses the leading integer of the text, so "12ab" gives 12; text with no leading number, or a
// number too large for int64_t, throws inside stoll and gives 0.
int64_t integerOf(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (...) {
    return 0;
  }
}

// Marks the library's book of the source id as updated, stores it in place, and saves `save`'s
// list under the book's id. Nothing when the library has no such book.
template <class Save>
void markUpdated(const std::string& sourceId, Save save) {
  // Looks up the book by its source id, sets its updated flag, and writes it back at its current
  // index. The book's id then goes to the save callback, which stores the chapter list under it.
  auto& library = JWBookManager::manager();
  auto book = library.getBookFromBookSourceId(sourceId);
  if (!book) return;
  book->setBUpdated(true);
  library.updateBookInfoAtIndex(*book, library.indexOfBook(*book));
  save(library, book->bookId());
}

}  // namespace

// ------------------------------------------------------------------------------ update check

void XRBookShelfViewController::checkOnlineBookUpdated() {
  // Any chapter-list requests left from an earlier check are cancelled and dropped, so each check
  // rebuilds the queue from the current library.
  for (auto& request : checkQueue_) request->cancel();
  checkQueue_.clear();
  auto& library = JWBookManager::manager();
  VQOLBookUpdateCheckRequest::Infos infos;
  for (const auto& book : library.allBooks()) {
    // Skips null entries, books that are not online, books with extType 0, and source ids shorter
    // than two characters.
    if (!book || !book->isOnlineBook() || book->extType() == 0 || book->bookSourceId().size() < 2) continue;
    // VQ books are not asked one by one. Each adds an info to a single batch request carrying its
    // stored chapter count and site id; both are 0 when no list is stored.
    if (book->isVQOnlineBook()) {
      auto info = std::make_shared<VQOLBookUpdateInfo>();
      auto toc = library.getVQOnlineBookChapterListWithBookSourceId(book->bookSourceId());
      info->setChapterCount(toc ? int64_t(toc->chapters().size()) : 0);
      info->setSiteId(toc ? integerOf(toc->bookSiteId()) : 0);
      infos.push_back(info);
    } else if (auto request = ZSBookTocRequest::create(book->bookSourceId())) {
      request->setDelegate(self());
      checkQueue_.push_back(request);
    }
  }
  // The batch request is sent only when at least one VQ book exists, and it starts at once,
  // alongside the queue.
  if (!infos.empty()) {
    if (auto request = VQOLBookUpdateCheckRequest::create(infos)) {
      request->setDelegate(self());
      request->start();
    }
  }
  // Starts only the front request; the rest follow one by one through advanceCheckQueue. An empty
  // queue starts nothing.
  startCheckOnlineBookUpdated();
}

void XRBookShelfViewController::startCheckOnlineBookUpdated() {
  if (!checkQueue_.empty()) checkQueue_.front()->start();
}

// Removes the request that just finished from the front and starts the next one. Once the queue is
// empty, the shelf reloads, and the finished notification is posted only when that last request
// was answered.
void XRBookShelfViewController::advanceCheckQueue(bool answered) {
  if (!checkQueue_.empty()) checkQueue_.erase(checkQueue_.begin());
  if (!checkQueue_.empty()) {
    startCheckOnlineBookUpdated();
    return;
  }
  reloadData();
  if (answered) base::NotificationCenter::defaultCenter().post(notify::kCheckOnlineBookUpdatedFinished);
}

void XRBookShelfViewController::applyUpdateCheck(const std::shared_ptr<JWRequest>& request) {
  auto& library = JWBookManager::manager();
  // A ZS answer marks the book only when the fetched list is longer than the stored one, with no
  // stored list counting as 0. With 120 stored, 123 fetched marks the book and saves the list; 120
  // fetched does not. The queue advances either way.
  if (auto zs = std::dynamic_pointer_cast<ZSBookTocRequest>(request)) {
    auto toc = zs->toc();
    auto stored = library.getOnlineBookChapterListWithBookSourceId(zs->getSourceId());
    if (toc && toc->chapters().size() > (stored ? stored->chapters().size() : 0)) {
      markUpdated(zs->getSourceId(), [&](JWBookManager& lib, const std::string& bookId) {
        lib.saveOnlineBookChapterListWithBookId(*toc, bookId);
      });
    }
    advanceCheckQueue(true);
    return;
  }
  if (auto vq = std::dynamic_pointer_cast<VQOLBookTocRequest>(request)) {
    auto toc = vq->toc();
    auto stored = library.getVQOnlineBookChapterListWithBookSourceId(vq->siteId());
    if (toc && toc->chapters().size() > (stored ? stored->chapters().size() : 0)) {
      markUpdated(vq->siteId(), [&](JWBookManager& lib, const std::string& bookId) {
        lib.saveVQOnlineBookChapterList(*toc, bookId);
      });
    }
    advanceCheckQueue(true);
    return;
  }
  // Any other completion must be the batch update check; otherwise nothing happens.
  auto check = std::dynamic_pointer_cast<VQOLBookUpdateCheckRequest>(request);
  if (!check) return;
  auto infos = check->updateInfos();
  if (!infos) return;
  for (const auto& info : *infos) {
    // The server answers for the books whose list changed, and each one it names is marked, as on
    // the tab shelf; an empty chapter list is no news and would wipe the stored one.
    if (!info || info->chapterInfos().empty()) continue;
    // The server's numeric site id is turned back into text, because markUpdated looks the book up
    // by its source id string.
    const std::string siteId = std::to_string(info->siteId());
    VQOLBookToc toc;
    toc.chapters() = info->chapterInfos();
    toc.setBookSiteId(siteId);
    markUpdated(siteId,
                [&](JWBookManager& lib, const std::string& bookId) { lib.saveVQOnlineBookChapterList(toc, bookId); });
  }
  // The batch answer reloads and posts the finished notification on its own, whatever state the
  // queue is in.
  reloadData();
  base::NotificationCenter::defaultCenter().post(notify::kCheckOnlineBookUpdatedFinished);
}

// Ad answers are routed to the house-ad code; every other answer is treated as part of the update
// check.
void XRBookShelfViewController::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  if (auto ads = std::dynamic_pointer_cast<VQAdvertiseAppRequest>(request)) {
    applyAdvertise(*ads);
    return;
  }
  applyUpdateCheck(request);
}

// Only chapter-list failures advance the queue, counted as not answered. Any other failed request
// is ignored here.
void XRBookShelfViewController::requestFailed(const std::shared_ptr<JWRequest>& request) {
  if (std::dynamic_pointer_cast<ZSBookTocRequest>(request) || std::dynamic_pointer_cast<VQOLBookTocRequest>(request))
    advanceCheckQueue(false);
}

// ------------------------------------------------------------------------------ downloads

void XRBookShelfViewController::DownloadStateChanged(const base::Notification& notification) {
  // The alert depends on which object posted the notification: it appears only when that is the
  // downloader's failed-status object.
  if (notification.object == &JWDownloader::failedStatusObject()) {
    auto a = std::make_shared<ui::AlertView>(kTitle, base::Bundle::localizedString("Download failed"),
                                             base::Bundle::localizedString("OK"), std::vector<std::string>{});
    a->show();
  }
  // The number of download tiles is taken from the downloader's current count of requests.
  downloadingBookNum_ = int64_t(JWDownloader::donwloader().numberOfRequests());
  std::weak_ptr<XRBookShelfViewController> weak = self();
  // The reload is deferred by kDownloadReloadDelay and holds only a weak reference, so a shelf
  // that has been released is not reloaded.
  base::RunLoop::main().performAfter(this, kDownloadReloadDelay, [weak] {
    if (auto s = weak.lock()) s->reloadData();
  });
}

// ------------------------------------------------------------------------------ house ads

void XRBookShelfViewController::getShelfAdvertise() {
  XRAdvertiseAppManage::requestShelfAdvertise(advertiseRequest_, self());
}

void XRBookShelfViewController::applyAdvertise(const VQAdvertiseAppRequest& request) {
  // The shelf reloads only when applying the ad answer returns true. bShowedStatistics_ is passed
  // along with the request.
  if (XRAdvertiseAppManage::shareManager().applyShelfAdvertise(request, bShowedStatistics_)) reloadData();
}

void XRBookShelfViewController::openDynamicAd() {
  XRAdvertiseAppManage::shareManager().openDynamicAd(std::static_pointer_cast<ui::ViewController>(navContainer()));
}
