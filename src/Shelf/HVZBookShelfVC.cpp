/*
 * Drives the shelf tab. It serves as data source and delegate for the grid, as delegate for the
 * header, the cells, the update-check request and the ad request, and it opens books. The grid
 * shows one cell per library book plus a trailing add cell under a header that shows the book read
 * last. A long press turns on delete mode (selete_), and the next tap on a book or the add cell
 * only turns it off again. Opening a book goes through bookOpening, which leads to a house ad, the
 * source picker or a modally presented reading screen. Notifications start the update check and
 * the ad fetch. Their replies come back through requestCompleted and end in a shelf reload.
 */
#include "Shelf/HVZBookShelfVC.h"

#include <mutex>

#include "Ads/AppCenterViewController.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseAppRequest.h"
#include "Ads/VQAdvertiseShowStatisticsRequest.h"
#include "Ads/XRAdvertiseAppManage.h"
#include "OnlineSources/OLBookSwapManager.h"
#include "OnlineSources/VQOLBookRequests.h"
#include "OnlineSources/Records/VQOLBookToc.h"
#include "OnlineSources/Records/VQOLBookUpdateInfo.h"
#include "ReadCore/Library/BookOpening.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingViewController.h"
#include "Store/HVZBookStoreSearchVC.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "Utilites/NotificationNames.h"

namespace {
// Shared by every shelf controller. It is written by setWebPageFactory and read, always under the
// mutex, by openAdvertiseEntry.
std::mutex gShelfFactoryMutex;
HVZBookShelfVC::WebPageFactory gShelfWebPageFactory;

// Delay passed to performAfter before the shelf reloads after the reading screen opens.
constexpr double kReloadAfterOpening = 1.0;

bool isWebLink(const std::string& url) {
  auto startsWith = [&](const char* scheme) {
    const std::string s(scheme);
    if (url.size() <= s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}
}  // namespace

void HVZBookShelfVC::setWebPageFactory(WebPageFactory factory) {
  std::lock_guard<std::mutex> lock(gShelfFactoryMutex);
  gShelfWebPageFactory = std::move(factory);
}

// Drops the delayed reload registered under this, and the pending ad request, so neither fires
// into a destroyed controller.
HVZBookShelfVC::~HVZBookShelfVC() {
  base::RunLoop::main().cancelPerforms(this);
  if (advertiseRequest_) advertiseRequest_->cancel();
}

std::shared_ptr<HVZBookShelfVC> HVZBookShelfVC::self() {
  return std::static_pointer_cast<HVZBookShelfVC>(sharedController());
}

// Returns null when the view is not a HVZBookShelfView, and each caller checks for that.
std::shared_ptr<HVZBookShelfView> HVZBookShelfVC::shelfView() const {
  return std::dynamic_pointer_cast<HVZBookShelfView>(const_cast<HVZBookShelfVC*>(this)->view());
}

// ------------------------------------------------------------------------ life cycle

void HVZBookShelfVC::loadView() {
  // The base view is loaded first so its bounds and resizing mask can be copied onto the shelf
  // that replaces it. The delegate is set only once the shelf is installed.
  ui::ViewController::loadView();
  auto shelf = HVZBookShelfView::create(view()->bounds());
  shelf->setAutoresizingMask(view()->autoresizingMask());
  setView(shelf);
  shelf->setDelegate(self());
}

// Each observer holds the controller weakly and calls the given member function. The returned
// tokens are kept in observations_.
void HVZBookShelfVC::viewDidLoad() {
  selete_ = false;
  std::weak_ptr<HVZBookShelfVC> weak = self();
  auto& center = base::NotificationCenter::defaultCenter();
  auto observe = [&](const char* name, void (HVZBookShelfVC::*action)()) {
    observations_.push_back(center.addObserver(name, nullptr, [weak, action](const base::Notification&) {
      if (auto s = weak.lock()) ((*s).*action)();
    }));
  };
  observe(notify::kCheckOnlineBookUpdated, &HVZBookShelfVC::checkOnlineBookUpdated);
  observe(notify::kCheckShelf, &HVZBookShelfVC::getShelfAdvertise);
  observe(notify::kOnlineConfigFinished, &HVZBookShelfVC::onlineConfigNoti);
  observe(notify::kExitReading, &HVZBookShelfVC::readExited);
}

// The bar is hidden while the shelf shows and restored in viewWillDisappear. Every appearance
// reloads the grid, so changes made elsewhere show up.
void HVZBookShelfVC::viewWillAppear(bool) {
  if (auto nav = nav_.lock()) nav->setNavigationBarHidden(true, false);
  doReloadShelf();
}

void HVZBookShelfVC::viewWillDisappear(bool) {
  if (auto nav = nav_.lock()) nav->setNavigationBarHidden(false, false);
}

void HVZBookShelfVC::doReloadShelf() {
  if (auto v = shelfView()) v->reloadData();
}

// Clears the reading-mode flag set in openReading.
void HVZBookShelfVC::readExited() {
  JWBookShelfManagement::shareManager().setBReadingMode(false);
  readingVC_.reset();
}

// ------------------------------------------------------------------------ grid

int HVZBookShelfVC::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
  return static_cast<int>(JWBookManager::manager().bookCount()) + 1;
}

std::shared_ptr<ui::CollectionViewCell> HVZBookShelfVC::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
  // Only the index equal to the book count gets the add cell. Every lower index gets a book cell.
  if (indexPath.item() == static_cast<int>(JWBookManager::manager().bookCount())) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(HVZBookShelfView::kAddCellIdentifier, indexPath);
    if (auto add = std::dynamic_pointer_cast<HZVBookShelfAddCollectionCell>(cell)) add->setDelegate(self());
    return cell;
  }
  auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(HVZBookShelfView::kCellIdentifier, indexPath);
  if (auto entry = std::dynamic_pointer_cast<HZVBookShelfCollectionCell>(cell)) entry->setDelegate(self());
  return cell;
}

// Book cells are filled here rather than at dequeue. The add cell fails the cast and is skipped.
// Each cell is reset before it is filled, and it gets selete_ so it draws the delete state.
void HVZBookShelfVC::collectionViewWillDisplayCellForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewCell& cell,
                                                                     const ui::IndexPath& indexPath) {
  auto* entry = dynamic_cast<HZVBookShelfCollectionCell*>(&cell);
  if (!entry) return;
  entry->reset();
  entry->configModel(JWBookManager::manager().bookAtIndex(indexPath.item()), selete_);
}

// Only section headers are served. Each dequeued header is remembered weakly for scroll forwarding
// and is refilled with the latest read book, or null.
std::shared_ptr<ui::CollectionReusableView> HVZBookShelfVC::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
  if (kind != ui::kCollectionElementKindSectionHeader) return nullptr;
  auto view =
      collectionView.dequeueReusableSupplementaryViewOfKind(kind, HVZBookShelfView::kHeaderIdentifier, indexPath);
  auto header = std::dynamic_pointer_cast<BookShelfHeaderView>(view);
  if (header) {
    header->setDelegate(self());
    headerView_ = header;
    header->configModel(JWBookManager::manager().getLatestReadBook());
  }
  return view;
}

// Scrolls from any scroll view that is not a collection view are ignored.
void HVZBookShelfVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (!dynamic_cast<ui::CollectionView*>(&scrollView)) return;
  if (auto header = headerView_.lock()) header->scrollViewDidScroll(scrollView);
}

// ------------------------------------------------------------------------ taps

void HVZBookShelfVC::hzvBookShelfCollectionCellDidlongGestureActionSelectItem(HZVBookShelfCollectionCell&,
                                                                              const std::shared_ptr<XRBook>&) {
  enterDeleteMode();
}

// The flag is set before the reload so the cells draw delete mode. The shelf's tap gesture is
// enabled only for the length of delete mode.
void HVZBookShelfVC::enterDeleteMode() {
  selete_ = true;
  doReloadShelf();
  if (auto v = shelfView()) v->tapGesture()->setEnabled(true);
}

void HVZBookShelfVC::exitDeleteState() {
  selete_ = false;
  if (auto v = shelfView()) v->tapGesture()->setEnabled(false);
  doReloadShelf();
}

// Deletion waits for the alert's confirm button. The alert holds the book but only a weak link to
// the controller.
void HVZBookShelfVC::hzvBookShelfCollectionCellDidTapGestureActionSelectItem(HZVBookShelfCollectionCell&,
                                                                             const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  auto alert = std::make_shared<ui::AlertView>(kDeleteTitle, kDeleteMessage, "取消", std::vector<std::string>{"确定"});
  std::weak_ptr<HVZBookShelfVC> weak = self();
  alert->otherAction = [weak, book](int) {
    if (auto s = weak.lock()) s->deleteEntry(book);
  };
  alert->show();
}

void HVZBookShelfVC::deleteEntry(const std::shared_ptr<XRBook>& book) {
  auto& library = JWBookManager::manager();
  library.deleteBookByBook(*book);
  // No trace stays behind: the book's caching job goes (the next job may start), and so does
  // every recent entry of it, so that the header can never continue a removed book.
  if (!book->bookId().empty()) OLBookSwapManager::manager().removeSwapBook(book->bookId(), true);
  library.deleteLatestReadBooksOf(*book);
  doReloadShelf();
}

// In delete mode a tap only leaves that mode and opens nothing. Otherwise the book's library index
// goes along for the write-back in prepareForReading.
void HVZBookShelfVC::hzvBookShelfCollectionCellDidSeleteGestureActionSelectItem(HZVBookShelfCollectionCell&,
                                                                                const std::shared_ptr<XRBook>& book) {
  if (selete_) {
    exitDeleteState();
    return;
  }
  if (!book) return;
  prepareForReading(book, JWBookManager::manager().indexOfBook(*book));
}

// In delete mode the add cell also only leaves that mode. Otherwise it asks for the store.
void HVZBookShelfVC::addShelfBookClick() {
  if (selete_) {
    exitDeleteState();
    return;
  }
  base::NotificationCenter::defaultCenter().post(notify::kGotoBookStore);
}

void HVZBookShelfVC::searchBtnDidClick() {
  if (auto nav = nav_.lock()) nav->pushViewController(std::make_shared<HVZBookStoreSearchVC>(), true);
}

// Opens only online books with both a source id and a source. It skips bookOpening, and it leaves
// the updated flag alone.
void HVZBookShelfVC::goOnReadThisBook(const std::shared_ptr<XRBook>& book) {
  if (!book || !book->isOnlineBook() || book->bookSourceId().empty() || book->bookSource().empty()) return;
  openReading(book);
}

// ------------------------------------------------------------------------ opening

void HVZBookShelfVC::prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index) {
  if (!book) return;
  switch (bookOpening(*book, ShelfEntries::OnlineOnly)) {
    case BookOpening::HouseAd:
      openAdvertiseEntry(book);
      return;
    case BookOpening::SourcePicker:
      showSourcePicker(book);
      return;
    case BookOpening::ReadOnline:
      openReading(book);
      book->setBUpdated(false);
      JWBookManager::manager().updateBookInfoAtIndex(*book, index);
      return;
    default:
      return;  // the tab shelf opens online books only
  }
}

// The picker is created once and reused. Whatever book its callback hands back is opened directly.
void HVZBookShelfVC::showSourcePicker(const std::shared_ptr<XRBook>& book) {
  auto nav = nav_.lock();
  if (!nav || !book) return;
  if (!sourcePicker_) {
    std::weak_ptr<HVZBookShelfVC> weak = self();
    sourcePicker_ = OLShelfSourcePicker::create([weak](const std::shared_ptr<XRBook>& fresh) {
      if (auto s = weak.lock()) s->openReading(fresh);
    });
  }
  sourcePicker_->show(*book, *nav->view());
}

// Presents through the navigation controller when it is still alive, and through this controller
// otherwise. The reload is keyed on this so the destructor can cancel it. After the delay it lets
// the header pick up the book just added as latest read.
void HVZBookShelfVC::openReading(const std::shared_ptr<XRBook>& book) {
  if (!book) return;
  readingVC_ = XRReadingViewController::create(*book);
  readingVC_->setBPush(false);
  auto nav = ui::NavigationController::create(readingVC_);
  if (auto presenter = nav_.lock())
    presenter->presentViewController(nav, false);
  else
    presentViewController(nav, false);
  // The presenting navigation controller keeps the screen from here on.
  readingVC_.reset();
  base::NotificationCenter::defaultCenter().post(notify::kEnterReading);
  JWBookShelfManagement::shareManager().setBReadingMode(true);
  svc::Analytics::event("reading");
  JWBookManager::manager().addLatestReadBook(*book);
  std::weak_ptr<HVZBookShelfVC> weak = self();
  base::RunLoop::main().performAfter(this, kReloadAfterOpening, [weak] {
    if (auto s = weak.lock()) s->doReloadShelf();
  });
}

// ------------------------------------------------------------------------ house ads

void HVZBookShelfVC::openAdvertiseEntry(const std::shared_ptr<XRBook>& entry) {
  // adType picks the entry. 0 presents the app center, 20 and 40 open bookPath as a web page, and
  // 80 goes to the dynamic-ad manager. Any other value, or a missing navigation controller, does
  // nothing.
  auto nav = nav_.lock();
  switch (entry->adType()) {
    case 0: {
      if (!nav) return;
      auto page = MCNavigationController::create(std::make_shared<AppCenterViewController>());
      nav->presentViewController(page, true);
      return;
    }
    case 20:
    case 40: {
      const std::string& link = entry->bookPath();
      if (!isWebLink(link)) {
        base::logInfo("shelf: house-ad link is not a web address, ignored: " + link);
        return;
      }
      // The factory is copied under the lock and called outside it. A factory that calls
      // setWebPageFactory therefore does not block on the non-recursive mutex.
      WebPageFactory factory;
      {
        std::lock_guard<std::mutex> lock(gShelfFactoryMutex);
        factory = gShelfWebPageFactory;
      }
      if (!nav || !factory) return;
      auto holder = MCNavigationController::create(factory(link, entry->bookName()));
      holder->setCanDragBack(true);
      holder->setShowDragAnimation(true);
      nav->presentViewController(holder, true);
      return;
    }
    case 80:
      openDynamicAd();
      return;
    default:
      return;
  }
}

void HVZBookShelfVC::openDynamicAd() { XRAdvertiseAppManage::shareManager().openDynamicAd(nav_.lock()); }

// The request lands in advertiseRequest_, which the destructor cancels; the reply arrives through
// requestCompleted.
void HVZBookShelfVC::getShelfAdvertise() { XRAdvertiseAppManage::requestShelfAdvertise(advertiseRequest_, self()); }

// Reloads only when the manager reports that the shelf's ads changed.
void HVZBookShelfVC::applyAdvertise(const VQAdvertiseAppRequest& request) {
  if (XRAdvertiseAppManage::shareManager().applyShelfAdvertise(request, bShowedStatistics_)) doReloadShelf();
}

// ------------------------------------------------------------------------ update check

void HVZBookShelfVC::checkOnlineBookUpdated() {
  // Only VQ online books whose source id has at least two characters are checked. The chapter
  // count comes from the stored list, or 0 without one. The site id is parsed from the list:
  // "12ab" gives 12, while "ab", an empty id or an out-of-range value gives 0.
  auto& library = JWBookManager::manager();
  VQOLBookUpdateCheckRequest::Infos infos;
  for (const auto& book : library.allBooks()) {
    if (!book || !book->isOnlineBook() || book->bookSourceId().size() < 2 || !book->isVQOnlineBook()) continue;
    auto info = std::make_shared<VQOLBookUpdateInfo>();
    auto toc = library.getVQOnlineBookChapterListWithBookSourceId(book->bookSourceId());
    info->setChapterCount(toc ? static_cast<int64_t>(toc->chapters().size()) : 0);
    int64_t siteId = 0;
    if (toc) {
      try {
        siteId = std::stoll(toc->bookSiteId());
      } catch (...) {
        siteId = 0;
      }
    }
    info->setSiteId(siteId);
    infos.push_back(info);
  }
  // No request is made when no book qualifies.
  if (infos.empty()) return;
  auto request = VQOLBookUpdateCheckRequest::create(infos);
  if (!request) return;
  request->setDelegate(self());
  request->start();
}

// Replies are matched back to books by the site id written as text. Each match is flagged as
// updated, saved at its index, and its stored chapter list is replaced by the reply's. The reload
// and the finished notification follow every non-null reply, even when no book matched.
void HVZBookShelfVC::applyUpdateCheck(const VQOLBookUpdateCheckRequest& request) {
  auto infos = request.updateInfos();
  if (!infos) return;
  auto& library = JWBookManager::manager();
  for (const auto& info : *infos) {
    // A missing, malformed or empty chapter list is no news: the stored list stays whole.
    if (!info || info->chapterInfos().empty()) continue;
    const std::string siteId = std::to_string(info->siteId());
    auto entry = library.getBookFromBookSourceId(siteId);
    if (!entry) continue;
    VQOLBookToc toc;
    toc.chapters() = info->chapterInfos();
    toc.setBookSiteId(siteId);
    entry->setBUpdated(true);
    library.updateBookInfoAtIndex(*entry, library.indexOfBook(*entry));
    library.saveVQOnlineBookChapterList(toc, entry->bookId());
  }
  doReloadShelf();
  base::NotificationCenter::defaultCenter().post(notify::kCheckOnlineBookUpdatedFinished);
}

// Dispatches on the request's type. Any other request is ignored.
void HVZBookShelfVC::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  if (auto check = std::dynamic_pointer_cast<VQOLBookUpdateCheckRequest>(request)) {
    applyUpdateCheck(*check);
  } else if (auto ads = std::dynamic_pointer_cast<VQAdvertiseAppRequest>(request)) {
    applyAdvertise(*ads);
  }
}
