/*
 * Shows the books of one ranking and of the hot ranking as tables. Each controller's loadmoreData
 * builds one request, cancelling any earlier one, and starts it with the controller as target. Its
 * answer replaces dataArray, marks the list as ended, reloads the table and closes both the
 * pull-up and pull-down indicators. Picking a row pushes the OL book page through olPushBookPage.
 * Open requests are cancelled when the page disappears or is destroyed.
 */
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"

#include "Ads/XRNativeManagement.h"
#include "Drawer/Stores/OL/OLBSBookSummaryCell.h"
#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"
#include "Drawer/Stores/Requests/ZSRankListManage.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Store/Records/VQBook.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

// A null nav does nothing. The id and name are set before the push because the page's navTitle
// returns the name it was given.
void olPushBookPage(const std::shared_ptr<ui::NavigationController>& nav, const ZSBook& book) {
  if (!nav) return;
  auto page = std::make_shared<OLBookStoreDetailViewController>();
  page->setBookId(book.bookId());
  page->setBookName(book.title());
  nav->pushViewController(page, true);
}

namespace {

// The static cast holds only because olListLook registered OLBSBookSummaryCell under this
// identifier.
std::shared_ptr<ui::TableViewCell> olSummaryCellFor(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                                    const ZSBook& book, const std::string& coverURL, bool withAdMark) {
  auto cell = std::static_pointer_cast<OLBSBookSummaryCell>(
      tableView.dequeueReusableCellWithIdentifier(OLBSBookSummaryCell::kReuseIdentifier, indexPath));
  cell->setVqBook(OLBSBookSummaryCell::viewRecord(book, coverURL, withAdMark));
  return cell;
}

// Both lists call this in viewDidLoad, so the cell class is registered before the first dequeue in
// olSummaryCellFor.
void olListLook(XRBookStoreBaseViewController& list) {
  list.view()->setBackgroundColor(UIColorManage::getTableBackColor());
  if (auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(list.view())) v->setTopInset(kPageTopBars);
  if (auto t = list.tableView()) t->registerCellClass<OLBSBookSummaryCell>(OLBSBookSummaryCell::kReuseIdentifier);
}

}  // namespace

// ------------------------------------------------------------------------ ranking books

OLBookStoreRankViewController::OLBookStoreRankViewController() { setBSupportNativeAd(true); }

// Both sources are cancelled here, since either may still be open.
OLBookStoreRankViewController::~OLBookStoreRankViewController() {
  if (rankRequest_) rankRequest_->cancel();
  if (vqRankRequest_) vqRankRequest_->cancel();
}

void OLBookStoreRankViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  olListLook(*this);
  // The back item's closure keeps only a weak reference, so the navigation item does not keep the
  // controller alive.
  std::weak_ptr<OLBookStoreRankViewController> weak =
      std::static_pointer_cast<OLBookStoreRankViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
  setControllerTitle(navTitle_);
}

// Only the ZS request is cancelled and dropped here; the maker's request stays open until the next
// load or the destructor.
void OLBookStoreRankViewController::viewWillDisappear(bool animated) {
  XRBookStoreBaseViewController::viewWillDisappear(animated);
  if (rankRequest_) {
    rankRequest_->cancel();
    rankRequest_.reset();
  }
}

void OLBookStoreRankViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// An empty result gets an alert and no page; otherwise the results open in a pushed list.
void OLBookStoreRankViewController::showSearchResult(const std::vector<std::shared_ptr<ZSBook>>& books) {
  if (books.empty()) {
    std::make_shared<ui::AlertView>("Pelmaro", storeLocalized("No Resoult"), storeLocalized("OK"),
                                    std::vector<std::string>{})
        ->show();
    return;
  }
  auto list = std::make_shared<OLBookStoreBookListViewController>();
  list->setBookArray(books);
  list->setNavTitle(storeLocalized("Search result"));
  if (auto nav = navigationController()) nav->pushViewController(list, true);
}

// The source follows ToolUtility::bVQBookStore on every call. The earlier request of that source
// is cancelled first, so only the newest answer reaches rankingAnswered. A request that cannot be
// created ends the loading state at once.
void OLBookStoreRankViewController::loadmoreData() {
  auto self = std::static_pointer_cast<OLBookStoreRankViewController>(sharedController());
  if (ToolUtility::bVQBookStore()) {
    if (vqRankRequest_) vqRankRequest_->cancel();
    vqRankRequest_ = VQOLZSRankBookListRequest::create(rankId_);
    if (!vqRankRequest_) return endLoading();
    vqRankRequest_->start(self, &OLBookStoreRankViewController::vqRankCompleted,
                          &OLBookStoreRankViewController::requestFailed);
  } else {
    if (rankRequest_) rankRequest_->cancel();
    rankRequest_ = ZSBookRankRequest::create(rankId_);
    if (!rankRequest_) return endLoading();
    // Pairs with rememberAnswer in rankingAnswered, which stores the answer only after it has been
    // read successfully.
    rankRequest_->prepareETag();
    rankRequest_->start(self, &OLBookStoreRankViewController::rankCompleted,
                        &OLBookStoreRankViewController::requestFailed);
  }
}

// The whole ranking is asked again and then replaces dataArray; there is no paging.
void OLBookStoreRankViewController::refreshData() {
  dataArray().clear();
  loadmoreData();
}

// A request that was cancelled, for example by viewWillDisappear, is not asked again.
void OLBookStoreRankViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  if (request && !request->cancelled()) loadmoreData();
}

void OLBookStoreRankViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void OLBookStoreRankViewController::endLoading() {
  // An empty list whose answer could not be read shows "暂无内容" rather than a spinner that
  // would ask again at once; a pull-down asks again.
  if (dataArray().empty()) setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void OLBookStoreRankViewController::rankCompleted(const std::shared_ptr<JWRequest>&) { rankingAnswered(true); }

void OLBookStoreRankViewController::vqRankCompleted(const std::shared_ptr<JWRequest>&) { rankingAnswered(false); }

// One answer holds the whole ranking, so dataArray is replaced rather than extended, and isEnd is
// set to stop any further load-more. The native-ad row is added after the books, before the
// reload.
void OLBookStoreRankViewController::rankingAnswered(bool zs) {
  auto ranking = zs ? rankRequest_->ranking() : vqRankRequest_->ranking();
  if (!ranking) return endLoading();
  // An answer with no books list becomes an empty list, which still counts as read.
  dataArray() = ranking->books().value_or(std::vector<std::shared_ptr<ZSBook>>{});
  addNativeAdToDataArray();
  setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
  if (zs) rankRequest_->rememberAnswer();
}

std::shared_ptr<ui::TableViewCell> OLBookStoreRankViewController::createCellForTableView(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // at() throws if the table asks for a row beyond dataArray.
  const auto& book = *dataArray().at(static_cast<size_t>(indexPath.row));
  // The maker's relay gives cover() ready to use; the ZS source builds the address through
  // getBookCoverURL.
  const std::string cover = ToolUtility::bVQBookStore() ? book.cover() : book.getBookCoverURL();
  return olSummaryCellFor(tableView, indexPath, book, cover, true);
}

void OLBookStoreRankViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  const auto& book = dataArray().at(static_cast<size_t>(indexPath.row));
  // The ad row reports a native-ad click and opens no page.
  if (book->bAd()) {
    XRNativeManagement::shareManager().nativeadClicked();
    return;
  }
  olPushBookPage(navigationController(), *book);
}

// ------------------------------------------------------------------------ hot list

OLBookStoreHotViewController::~OLBookStoreHotViewController() {
  if (rankRequest_) rankRequest_->cancel();
}

void OLBookStoreHotViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  olListLook(*this);
}

void OLBookStoreHotViewController::viewWillDisappear(bool animated) {
  XRBookStoreBaseViewController::viewWillDisappear(animated);
  if (rankRequest_) {
    rankRequest_->cancel();
    rankRequest_.reset();
  }
}

// While the ranking holder has no hot ranking, kFallbackRankId is asked instead. If the request
// cannot be created, the method returns without starting anything.
void OLBookStoreHotViewController::loadmoreData() {
  if (rankRequest_) rankRequest_->cancel();
  auto hot = ZSRankListManage::shareManger().getHotRank();
  rankRequest_ = ZSBookRankRequest::create(hot ? hot->rankId() : std::string(kFallbackRankId));
  if (!rankRequest_) return;
  rankRequest_->start(std::static_pointer_cast<OLBookStoreHotViewController>(sharedController()),
                      &OLBookStoreHotViewController::requestCompleted, &OLBookStoreHotViewController::requestFailed);
}

void OLBookStoreHotViewController::refreshData() {
  dataArray().clear();
  loadmoreData();
}

void OLBookStoreHotViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  if (request && !request->cancelled()) loadmoreData();
}

void OLBookStoreHotViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

// A readable ranking replaces the list. isEnd is set when the ranking was read, or when the list
// is empty. For example, an unreadable answer arriving over 20 shown rows keeps those rows and
// leaves isEnd as it was.
void OLBookStoreHotViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  auto ranking = rankRequest_->ranking();
  if (ranking) dataArray() = ranking->books().value_or(std::vector<std::shared_ptr<ZSBook>>{});
  if (ranking || dataArray().empty()) setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

std::shared_ptr<ui::TableViewCell> OLBookStoreHotViewController::createCellForTableView(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  const auto& book = *dataArray().at(static_cast<size_t>(indexPath.row));
  // Hot-list covers come as paths and are prefixed with ZSBook::apiBase().
  return olSummaryCellFor(tableView, indexPath, book, ZSBook::apiBase() + book.cover(), false);
}

void OLBookStoreHotViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  // Uses the navigation controller given through setNavController; once it is gone, lock() yields
  // null and nothing is pushed.
  olPushBookPage(nav_.lock(), *dataArray().at(static_cast<size_t>(indexPath.row)));
}
