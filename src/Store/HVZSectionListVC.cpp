/*
 * Drives the pushed store list in one of two modes, chosen by whether a category or a rank id was
 * set at creation. loadmoreData sends either a paged search for the category or one request for
 * the whole ranking. The matching completion method fills the base list's dataArray, adds the
 * native ad row, reloads the table and ends the base's loading indicators. refreshData clears the
 * list and restarts at page 1. The free helpers at the top turn one ZSBook record into a cell's
 * content or a book page, and other store lists use them too.
 */
#include "Store/HVZSectionListVC.h"

#include "Ads/XRNativeManagement.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "Store/HVZSectionListCell.h"
#include "Store/HZVBookDetailVC.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/PageLook.h"
#include "ui/NavigationController.h"

// Copies only the four fields the row cell shows into a fresh VQBook, so the cell never holds the
// ZSBook record itself.
std::shared_ptr<VQBook> storeRowBook(const ZSBook& record) {
  auto book = std::make_shared<VQBook>();
  book->setBookAuthor(record.author());
  book->setBookCoverURL(record.cover());
  book->setBookIntro(record.shortIntro());
  book->setBookName(record.title());
  return book;
}

void configStoreRow(HVZSectionListCell& cell, const ZSBook& record) {
  // Both marks are set on every call, not only for ads, because cells are reused. For example, an
  // ad row's marks would otherwise stay visible when that cell later shows a plain book. The marks
  // show only for an ad record while bAppstoreOnline() is false.
  const bool showAdMarks = record.bAd() && !ToolUtility::bAppstoreOnline();
  cell.adLabel()->setHidden(!showAdMarks);
  cell.adImg()->setHidden(!showAdMarks);
  cell.configModel(storeRowBook(record));
}

// The new detail page gets the title both as its screen title and as its book name. Its bookId is
// what its detail request will ask for.
std::shared_ptr<ui::ViewController> storeBookPage(const ZSBook& record) {
  auto page = std::make_shared<HZVBookDetailVC>();
  page->setTitle(record.title());
  page->setBookName(record.title());
  page->setBookId(record.bookId());
  return page;
}

// The constructor is private, so the factories use new instead of make_shared. Both factories turn
// on native ad support.
std::shared_ptr<HVZSectionListVC> HVZSectionListVC::initWithCategory(const std::string& category) {
  std::shared_ptr<HVZSectionListVC> list(new HVZSectionListVC());
  list->category_ = category;
  list->setBSupportNativeAd(true);
  return list;
}

std::shared_ptr<HVZSectionListVC> HVZSectionListVC::initWithRankId(const std::string& rankId) {
  std::shared_ptr<HVZSectionListVC> list(new HVZSectionListVC());
  list->rankId_ = rankId;
  list->setBSupportNativeAd(true);
  return list;
}

// Any request still running is cancelled when the list goes away.
HVZSectionListVC::~HVZSectionListVC() {
  if (vqSearchRequest_) vqSearchRequest_->cancel();
  if (vqRankRequest_) vqRankRequest_->cancel();
}

void HVZSectionListVC::loadView() {
  XRBookStoreBaseViewController::loadView();
  // A pushed page: the rows start under the navigation bar.
  if (auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(view())) v->setTopInset(kPageTopBars);
  tableView()->registerCellClass<HVZSectionListCell>(kCellIdentifier);
}

void HVZSectionListVC::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  configNavition();
}

void HVZSectionListVC::configNavition() {
  setTitle(navTitle_);
  // The back item's closure holds only a weak pointer, so it does not keep the list alive. A tap
  // after the list is gone does nothing.
  std::weak_ptr<HVZSectionListVC> weak = std::static_pointer_cast<HVZSectionListVC>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
}

void HVZSectionListVC::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void HVZSectionListVC::loadmoreData() {
  auto self = std::static_pointer_cast<HVZSectionListVC>(sharedController());
  if (isCategoryMode()) {
    // Any earlier page request is cancelled first, so only the newest request's answer reaches
    // searchCompleted. The page asked for is pageIndex_, which only searchCompleted advances.
    if (vqSearchRequest_) vqSearchRequest_->cancel();
    vqSearchRequest_ = VQOLSearchRequest::create(category_, 0);
    vqSearchRequest_->setPage(pageIndex_);
    vqSearchRequest_->start(self, &HVZSectionListVC::searchCompleted, &HVZSectionListVC::requestFailed);
    return;
  }
  if (vqRankRequest_) vqRankRequest_->cancel();
  vqRankRequest_ = VQOLZSRankBookListRequest::create(rankId_);
  // The ranking request can come back empty from create; that case is handled here.
  if (!vqRankRequest_) {
    // No ranking to ask for: the list is over and empty.
    setIsEnd(true);
    finishLoadmoreTableViewData();
    finishRefreshTableViewData();
    if (auto t = tableView()) t->reloadData();
    return;
  }
  vqRankRequest_->start(self, &HVZSectionListVC::rankCompleted, &HVZSectionListVC::requestFailed);
}

void HVZSectionListVC::refreshData() {
  // The list is cleared and the page reset before the new load starts. The reload right after
  // shows the empty list while the request runs.
  dataArray().clear();
  pageIndex_ = 1;
  loadmoreData();
  if (auto t = tableView()) t->reloadData();
}

// A retry goes through the base list's refresh, not straight back to loadmoreData.
void HVZSectionListVC::retryRequest(const std::shared_ptr<JWRequest>&) { startRefreshTableViewData(); }

std::shared_ptr<ui::TableViewCell> HVZSectionListVC::createCellForTableView(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HVZSectionListCell>(
      tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath));
  // A row index beyond dataArray gets the dequeued cell back without being configured.
  if (cell && static_cast<size_t>(indexPath.row) < dataArray().size())
    configStoreRow(*cell, *dataArray()[static_cast<size_t>(indexPath.row)]);
  return cell;
}

double HVZSectionListVC::dataCellHeight(const ui::IndexPath&) { return HVZSectionListCell::kHeight; }

void HVZSectionListVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The row is deselected first, so even an ignored or out-of-range tap leaves no highlight.
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray().size()) return;
  const auto& record = dataArray()[static_cast<size_t>(indexPath.row)];
  // An ad row only reports its tap to the native-ad switcher and opens no page.
  if (record->bAd()) {
    XRNativeManagement::shareManager().nativeadClicked();
    return;
  }
  if (auto nav = navigationController()) nav->pushViewController(storeBookPage(*record), true);
}

// This ends every loading indicator but leaves the rows and the end flag as they were.
void HVZSectionListVC::endIgnoredAnswer() {
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
  stopLoadmoreCell();
}

void HVZSectionListVC::searchCompleted(const std::shared_ptr<JWRequest>&) {
  if (!vqSearchRequest_->answeredObject()) return endIgnoredAnswer();
  // The end flag comes from the answer's "next" flag and is forced on when the page is empty. For
  // example, page 3 with 30 books and a next page appends them and moves to page 4. If page 4
  // comes back empty, the list ends and the page stays 4.
  setIsEnd(!vqSearchRequest_->hasNext());
  auto books = vqSearchRequest_->books();
  if (books && !books->empty()) {
    for (auto& book : *books) dataArray().push_back(std::move(book));
    ++pageIndex_;
  } else {
    setIsEnd(true);
  }
  addNativeAdToDataArray();
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void HVZSectionListVC::rankCompleted(const std::shared_ptr<JWRequest>&) {
  auto rank = vqRankRequest_->ranking();
  if (!rank) return endIgnoredAnswer();
  // The whole ranking replaces the list instead of being appended. A ranking without books gives
  // an empty list. Since one answer holds everything, the list is always marked ended.
  dataArray() = rank->books().value_or(std::vector<std::shared_ptr<ZSBook>>{});
  addNativeAdToDataArray();
  setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}
