/*
 * Holds the TB store's list pages and the add-to-shelf flow they share. The rankings and
 * categories lists show name rows, fill in one request and then mark themselves ended. The book
 * lists append one page per answer, move pageIndex_ on after each readable page and colour their
 * rows through lColorHex_. Each list cancels its running request before starting another, and in
 * its destructor. retryRequest ignores cancelled requests, so a replaced load is not asked again.
 */
#include "Drawer/Stores/TB/TBRankViewController.h"

#include "Drawer/Stores/Requests/MakerRankRequests.h"
#include "Drawer/Stores/TB/TBItemSummaryCell.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "ReadCore/Library/JWBookManager.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Notifications.h"
#include "base/UserDefaults.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "Utilites/NotificationNames.h"

namespace {
// The books of a page answer {"results": [...], "next"}: nullopt when it is no object.
struct PageAnswer {
  std::vector<std::shared_ptr<ZSBook>> books;
  bool ended = false;
};

// Answers nullopt when the answer is not an object. Otherwise ended follows hasNext, and is forced
// true when the books are missing or empty.
template <class PageRequest>
std::optional<PageAnswer> readPageOf(const PageRequest& request) {
  if (!request.answeredObject()) return std::nullopt;
  PageAnswer page;
  page.ended = !request.hasNext();
  auto books = request.books();
  if (!books || books->empty()) {
    page.ended = true;
    return page;
  }
  page.books = std::move(*books);
  return page;
}

// The rankings' and the categories' lists read the same page answer.
std::optional<PageAnswer> readPage(const JWRequest& request) {
  // Only search and rank-book-list requests carry pages; any other request gives nullopt.
  if (auto* search = dynamic_cast<const VQOLSearchRequest*>(&request)) return readPageOf(*search);
  if (auto* rank = dynamic_cast<const VQOLRankBookListRequest*>(&request)) return readPageOf(*rank);
  return std::nullopt;
}

void tbListLook(XRBookStoreBaseViewController& list) {
  list.view()->setBackgroundColor(UIColorManage::getTableBackColor());
  // The top inset is set only when the view is an XRBookStoreBaseView.
  if (auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(list.view())) v->setTopInset(kPageTopBars);
}
}  // namespace

// ------------------------------------------------------------------------ add to shelf

void tbAddBookTap(const std::shared_ptr<VQOLBook>& book, ui::ViewController& from) {
  // A null book does nothing, which covers a row whose record is not a VQOLBook.
  if (!book) return;
  JWAnimationView::stopAnimation();
  auto& library = JWBookManager::manager();
  // A book already on the shelf gets an alert and is not added again.
  if (library.isOnlineBookExist(book.get())) {
    std::make_shared<ui::AlertView>("Pelmaro",
                                    storeFormatted(storeLocalized("<%@> is already in bookshelf"), book->title()),
                                    storeLocalized("OK"), std::vector<std::string>{})
        ->show();
    return;
  }
  // Once the flag is unset, the library holds more than 4 books and bAppstoreOnline is true, the
  // review prompt comes first and the add waits on it.
  if (!base::UserDefaults::standard().boolForKey("haveEvaluateChecked") && library.bookCount() > 4 &&
      ToolUtility::bAppstoreOnline()) {
    tbDoReviewWithBook(book, from);
    return;
  }
  tbAddBook(book, from);
}

void tbAddBook(const std::shared_ptr<VQOLBook>& book, ui::ViewController& from) {
  auto& library = JWBookManager::manager();
  const int64_t before = library.bookCount();
  library.addBook(book);
  // A count that did not grow means the add was refused, so there is no notification, toast or
  // follow request.
  if (library.bookCount() <= before) return;  // the library refused the record
  base::NotificationCenter::defaultCenter().post(notify::kOlbookAdd);
  auto nav = from.navigationController();
  JWAnimationView::stopAnimation();
  // The toast goes on the navigation controller's view when there is one, else on the page's own
  // view.
  JWAnimationView::animationWithMessage(storeLocalized("Already add to bookshelf."), nav ? *nav->view() : *from.view(),
                                        false, true, 1.0);
  VQOLAnalysisBookFollowRequest::create(book->bookId())->start();
  svc::Analytics::event("bookDownload");
}

void tbDoReviewWithBook(const std::shared_ptr<VQOLBook>& book, ui::ViewController& from) {
  auto alert =
      std::make_shared<ui::AlertView>("Pelmaro", storeFormatted(storeLocalized("Evaluate Message"), "Pelmaro"),
                                      storeLocalized("Cancel"), std::vector<std::string>{storeLocalized("OK")});
  // Held weakly, so the alert does not keep the page alive; if the page is gone, Cancel adds
  // nothing.
  std::weak_ptr<ui::ViewController> weak = from.sharedController();
  alert->cancelAction = [book, weak] {
    if (auto page = weak.lock()) tbAddBook(book, *page);
  };
  // OK opens the review page and sets the flag so the prompt is not shown again; this branch does
  // not add the book.
  alert->otherAction = [](int) {
    ui::Application::shared().openURL(XRBookDetailViewController::reviewURL());
    base::UserDefaults::standard().setBool("haveEvaluateChecked", true);
  };
  alert->show();
}

// ------------------------------------------------------------------------ plain lists

double TBPlainListViewController::nameRowHeight() { return onPad() ? 88 : 50; }

int TBPlainListViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) {
  // With no data rows the base class answers; otherwise only section 0 has rows.
  if (rowCount() == 0) return XRBookStoreBaseViewController::tableViewNumberOfRowsInSection(tableView, section);
  return section == 0 ? static_cast<int>(rowCount()) : 0;
}

std::shared_ptr<ui::TableViewCell> TBPlainListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (rowCount() == 0) return XRBookStoreBaseViewController::tableViewCellForRowAtIndexPath(tableView, indexPath);
  return createCellForTableView(tableView, indexPath);
}

std::optional<double> TBPlainListViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
  if (rowCount() == 0) return XRBookStoreBaseViewController::tableViewHeightForRowAtIndexPath(tableView, indexPath);
  return dataCellHeight(indexPath);
}

void TBPlainListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // Rows outside the data range are only deselected.
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < rowCount()) dataSelectActionAtIndexPath(indexPath);
}

std::shared_ptr<ui::NavigationController> TBPlainListViewController::navController() const {
  // A navigation stack handed over in nav_ wins over the controller's own.
  if (auto nav = nav_.lock()) return nav;
  return navigationController();
}

void TBPlainListViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  tbListLook(*this);
}

void TBPlainListViewController::viewWillAppear(bool animated) {
  XRBookStoreBaseViewController::viewWillAppear(animated);
  if (auto t = tableView()) t->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
}

void TBPlainListViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

std::shared_ptr<ui::TableViewCell> TBPlainListViewController::nameCell(ui::TableView& tableView,
                                                                       const std::string& text) {
  // A dequeued cell of another type is replaced with a new TBMutiColorCell.
  auto cell = std::dynamic_pointer_cast<TBMutiColorCell>(tableView.dequeueReusableCellWithIdentifier("rankCell"));
  if (!cell) cell = std::make_shared<TBMutiColorCell>(ui::TableViewCellStyle::Default, "rankCell");
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  cell->textLabel()->setText(text);
  cell->textLabel()->setBackgroundColor(gfx::Color::clear());
  // Moves lColorHex_ on in the order rows are built.
  cell->paintInChain(lColorHex_);
  return cell;
}

void TBPlainListViewController::endLoading() {
  // An empty list is marked ended so no further load is asked for.
  if (rowCount() == 0) setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

// ------------------------------------------------------------------------ rankings

TBRankViewController::~TBRankViewController() {
  if (rankListRequest_) rankListRequest_->cancel();
}

void TBRankViewController::loadmoreData() {
  if (rankListRequest_) rankListRequest_->cancel();
  // Cancelling the previous request first means only the newest load can complete.
  rankListRequest_ = VQOLRankListRequest::create(10);
  rankListRequest_->start(std::static_pointer_cast<TBRankViewController>(sharedController()),
                          &TBRankViewController::requestCompleted, &TBRankViewController::requestFailed);
}

void TBRankViewController::refreshData() {
  // Refresh drops the old names before loading again.
  ranks_.clear();
  loadmoreData();
}

void TBRankViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  // A cancelled request means a newer load or teardown replaced it.
  if (request && !request->cancelled()) loadmoreData();
}

std::shared_ptr<ui::TableViewCell> TBRankViewController::createCellForTableView(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
  // at() bounds the row, so an index past ranks_ throws rather than reading stray memory.
  return nameCell(tableView, ranks_.at(static_cast<size_t>(indexPath.row))->title());
}

void TBRankViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  const auto& rank = ranks_.at(static_cast<size_t>(indexPath.row));
  auto list = std::make_shared<TBRankBookListViewController>();
  list->setNavTitle(rank->title());
  list->setBookType(10);
  list->setRankType(rank->rankId());
  if (auto nav = navController()) nav->pushViewController(list, true);
}

void TBRankViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  // An answer without a list keeps the old ranks and does not set the end; endLoading still ends
  // an empty list.
  if (auto ranks = rankListRequest_->rankList()) {
    ranks_ = std::move(*ranks);
    setIsEnd(true);
  }
  endLoading();
}

// ------------------------------------------------------------------------ categories

const std::vector<std::string>& TBCategoryViewController::fixedNames() {
  static const std::vector<std::string> names = {"杂谈", "鬼话", "奇幻", "历史", "商道", "军事", "商战", "玄幻"};
  return names;
}

TBCategoryViewController::TBCategoryViewController() {
  // When bAppstoreOnline is false the list starts with the fixed names and never asks the server.
  if (!ToolUtility::bAppstoreOnline()) names_ = fixedNames();
}

TBCategoryViewController::~TBCategoryViewController() {
  if (categoryRequest_) categoryRequest_->cancel();
}

void TBCategoryViewController::loadmoreData() {
  // With bAppstoreOnline false, loading only ends the list over the fixed names.
  if (!ToolUtility::bAppstoreOnline()) {
    setIsEnd(true);
    return endLoading();
  }
  if (categoryRequest_) categoryRequest_->cancel();
  categoryRequest_ = VQOLCategoryRequest::create(10);
  categoryRequest_->start(std::static_pointer_cast<TBCategoryViewController>(sharedController()),
                          &TBCategoryViewController::requestCompleted, &TBCategoryViewController::requestFailed);
}

void TBCategoryViewController::refreshData() {
  // The fixed names are kept when bAppstoreOnline is false, since nothing would reload them.
  if (ToolUtility::bAppstoreOnline()) names_.clear();
  loadmoreData();
}

void TBCategoryViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  if (request && !request->cancelled()) loadmoreData();
}

std::shared_ptr<ui::TableViewCell> TBCategoryViewController::createCellForTableView(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  return nameCell(tableView, names_.at(static_cast<size_t>(indexPath.row)));
}

void TBCategoryViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  const std::string& name = names_.at(static_cast<size_t>(indexPath.row));
  auto list = std::make_shared<TBCategoryBookListViewController>();
  list->setNavTitle(name);
  // The category's name is also its search query.
  list->setQuery(name);
  // Under review as well: the stack that shows the categories (the store's, handed over).
  if (auto nav = navController()) nav->pushViewController(list, true);
}

void TBCategoryViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  if (auto names = categoryRequest_->names()) {
    names_ = std::move(*names);
    setIsEnd(true);
  }
  endLoading();
}

// ------------------------------------------------------------------------ book lists

void TBBookListViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  tbListLook(*this);
  // Registering here lets the dequeue in createCellForTableView always return a cell.
  if (auto t = tableView()) t->registerCellClass<TBItemSummaryCell>(TBItemSummaryCell::kReuseIdentifier);
  std::weak_ptr<TBBookListViewController> weak = std::static_pointer_cast<TBBookListViewController>(sharedController());
  // The back action holds the page weakly, so the navigation item does not keep it alive.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
  setControllerTitle(navTitle_);
}

void TBBookListViewController::viewWillAppear(bool animated) {
  XRBookStoreBaseViewController::viewWillAppear(animated);
  if (auto t = tableView()) t->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
}

void TBBookListViewController::viewWillDisappear(bool animated) {
  XRBookStoreBaseViewController::viewWillDisappear(animated);
  // Leaving the page cancels its load and clears the load-more flag, so a return starts cleanly.
  cancelRequest();
  isLoadingmore_ = false;
}

void TBBookListViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void TBBookListViewController::refreshData() {
  // Refresh empties the rows and starts again from page 1.
  dataArray().clear();
  pageIndex_ = 1;
  loadmoreData();
}

void TBBookListViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  // A load replaced or dropped since the alert came up was cancelled: nothing is asked again.
  if (request && !request->cancelled()) loadmoreData();
}

void TBBookListViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

double TBBookListViewController::dataCellHeight(const ui::IndexPath&) { return TBItemSummaryCell::rowHeight(); }

std::shared_ptr<ui::TableViewCell> TBBookListViewController::createCellForTableView(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<TBItemSummaryCell>(
      tableView.dequeueReusableCellWithIdentifier(TBItemSummaryCell::kReuseIdentifier, indexPath));
  // The cell reads the switch and advances lColorHex_ when it is coloured.
  cell->fillInChain(dataArray().at(static_cast<size_t>(indexPath.row)), lColorHex_);
  return cell;
}

void TBBookListViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  // A record that is not a VQOLBook casts to null, and tbAddBookTap ignores it.
  tbAddBookTap(std::dynamic_pointer_cast<VQOLBook>(dataArray().at(static_cast<size_t>(indexPath.row))), *this);
}

void TBBookListViewController::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  auto page = readPage(*request);
  if (page) {
    // The next page is asked only once this one arrived.
    ++pageIndex_;
    for (auto& b : page->books) dataArray().push_back(std::move(b));
    if (page->ended) setIsEnd(true);
  } else if (dataArray().empty()) {
    setIsEnd(true);
  }
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

TBRankBookListViewController::~TBRankBookListViewController() { cancelRequest(); }

void TBRankBookListViewController::cancelRequest() {
  if (rankBookRequest_) rankBookRequest_->cancel();
  // Dropping the pointer after cancelling lets the next load start from scratch.
  rankBookRequest_.reset();
}

void TBRankBookListViewController::loadmoreData() {
  cancelRequest();
  rankBookRequest_ = VQOLRankBookListRequest::create(rankType_, bookType_);
  // Asks for the page that pageIndex_ currently names; requestCompleted moves it on.
  rankBookRequest_->setPage(pageIndex_);
  rankBookRequest_->start(std::static_pointer_cast<TBRankBookListViewController>(sharedController()),
                          &TBRankBookListViewController::requestCompleted,
                          &TBRankBookListViewController::requestFailed);
}

TBCategoryBookListViewController::~TBCategoryBookListViewController() { cancelRequest(); }

void TBCategoryBookListViewController::cancelRequest() {
  if (searchRequest_) searchRequest_->cancel();
  searchRequest_.reset();
}

void TBCategoryBookListViewController::loadmoreData() {
  cancelRequest();
  // Searches the category's query at the page that pageIndex_ names.
  searchRequest_ = VQOLSearchRequest::create(query_, 10);
  searchRequest_->setPage(pageIndex_);
  searchRequest_->start(std::static_pointer_cast<TBCategoryBookListViewController>(sharedController()),
                        &TBCategoryBookListViewController::requestCompleted,
                        &TBCategoryBookListViewController::requestFailed);
}
