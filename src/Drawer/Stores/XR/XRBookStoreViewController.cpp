/*
 * Runs the XR bookstore page: a themed strip with a segment control over a table of tiled rows,
 * plus a search bar added only in search mode. The controller keeps one list per tab key in
 * lists_, and curKey_ picks the list that syncList puts into the table's single section; hot
 * rankings fill key 0, categories key 2 and newest books key 3. Switching tabs cancels the list
 * and category requests, saves the outgoing tab's end-of-list flag and restores the incoming one
 * before reloading. Tile taps push a detail page or, for a category, an
 * XRBookStoreListViewController that loads that category's books in one request.
 */
#include "Drawer/Stores/XR/XRBookStoreViewController.h"

#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"
#include "Drawer/Stores/Records/VQBookList.h"
#include "Drawer/Stores/Requests/CatalogueRequests.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/ZSBookRank.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Store/Records/VQBook.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Log.h"
#include "gfx/Font.h"
#include "ui/NavigationController.h"

namespace {
// Height of the themed strip holding the segment; the table's top inset and the search bar's top
// both add it.
constexpr double kStripHeight = 59;

}  // namespace

// ------------------------------------------------------------------------ view

std::shared_ptr<XRBookStoreView> XRBookStoreView::create(const gfx::Rect& frame) {
  // build runs after the shared pointer owns the view, because it takes a weak pointer from
  // shared() for the background button's action.
  std::shared_ptr<XRBookStoreView> view(new XRBookStoreView(frame));
  view->build();
  return view;
}

void XRBookStoreView::build() {
  setBackgroundColor(gfx::Color::clear());
  // The strip spans the width and stretches with it; the segment sits 20 points down inside it and
  // is centred again in layoutSubviews.
  auto strip = std::make_shared<ui::View>(gfx::Rect{0, 0, bounds().width(), kStripHeight});
  strip->setBackgroundColor(UIColorManage::getThemeColor());
  strip->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  addSubview(strip);
  segment_ = std::make_shared<ui::SegmentedControl>(gfx::Rect{0, 20, 270, 29});
  std::vector<std::shared_ptr<ui::Button>> buttons;
  // Two segments, hot and search; each pairs a localized title with the artwork shown behind it
  // when highlighted or selected.
  const std::pair<std::string, const char*> tabs[] = {{storeLocalized("Hot"), "tab_left_p"},
                                                      {storeLocalized("Search"), "tab_right_p"}};
  for (const auto& [title, image] : tabs) {
    auto b = ui::Button::create();
    b->setTitle(title);
    b->setTitleFont(gfx::Font::systemFont(15));
    b->setTitleColor(gfx::Color::white());
    b->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateHighlighted);
    b->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateSelected);
    gfx::Image pressed = UIImageEx::imageNamed(image);
    // Without its artwork the chosen segment is a white plate, so its blue title shows.
    if (!pressed) pressed = UIImageEx::imageWithColor(gfx::Color::white());
    // The pressed image is made resizable with 8-point insets on each side before serving both
    // states.
    pressed = pressed.resizable({8, 8, 8, 8});
    b->setBackgroundImage(pressed, ui::ControlStateHighlighted);
    b->setBackgroundImage(pressed, ui::ControlStateSelected);
    buttons.push_back(b);
  }
  segment_->setSegments(buttons);
  segment_->setBackgroundImage(UIImageEx::imageNamed("tabbg").resizable({10, 7, 10, 7}));
  segment_->setSeparatorImage({});
  segment_->setContentInsets({});
  // Starts on hot, matching the kHot type viewDidLoad sets.
  segment_->setSelectedIndex(0);
  addSubview(segment_);

  // The search bar and the background button are built here but only added as subviews by
  // setBSearchMode(true).
  searchBar_ = ui::SearchBar::create();
  searchBar_->setPlaceholder(storeLocalized("Search"));
  searchBar_->setAutocorrection(false);
  searchBar_->setAutocapitalization(false);
  searchBar_->setKeyboardType(ui::KeyboardType::Default);
  searchBar_->setTranslucent(true);
  searchBar_->setBarStyle(ui::BarStyle::Default);
  searchBar_->cancelButton()->setTitle(storeLocalized("Cancel"));
  bgButton_ = ui::Button::create();
  bgButton_->setBackgroundColor(UIColorManage::getTableBackColor());
  std::weak_ptr<XRBookStoreView> weak = std::static_pointer_cast<XRBookStoreView>(shared());
  // Tapping below the search bar ends editing; the weak pointer keeps the button's action from
  // holding the view.
  bgButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto v = weak.lock()) v->btnClick();
  });
}

// loadView passes the same controller for both roles.
void XRBookStoreView::setDelegate(const std::shared_ptr<ui::SegmentedControlDelegate>& control,
                                  const std::shared_ptr<ui::SearchBarDelegate>& bar) {
  segment_->setDelegate(control);
  searchBar_->setDelegate(bar);
}

// The button is added after the bar, so it sits above it; layoutSubviews places both whether shown
// or not.
void XRBookStoreView::setBSearchMode(bool on) {
  bSearchMode_ = on;
  if (on) {
    addSubview(searchBar_);
    addSubview(bgButton_);
  } else {
    searchBar_->removeFromSuperview();
    bgButton_->removeFromSuperview();
  }
  setNeedsLayout();
}

void XRBookStoreView::btnClick() { searchBar_->endEditing(); }

void XRBookStoreView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // The 270-point segment is centred horizontally, e.g. at x 25 on a 320-point width.
  segment_->setFrame({(w - 270) / 2, 20, 270, 29});
  searchBar_->setFrame({0, kStripHeight, w, 44});
  // The button fills from the bar's bottom to the view's bottom, clamped at zero; e.g. height 500
  // with the bar at 59 to 103 gives 397.
  bgButton_->setFrame({0, searchBar_->frame().maxY(), w, std::max(0.0, h - searchBar_->frame().maxY())});
}

std::shared_ptr<ui::View> XRBookStoreView::hitTest(gfx::Point point, const ui::Event* event) {
  // Touches on the segment, search bar or background button still reach them; only a hit on this
  // view itself is refused.
  auto hit = View::hitTest(point, event);
  // Below the strip the table shows through, outside search mode.
  return hit.get() == this ? nullptr : hit;
}

// ------------------------------------------------------------------------ store

XRBookStoreViewController::XRBookStoreViewController() {
  setBMutiSection(true);
  lists_[0];
}

XRBookStoreViewController::~XRBookStoreViewController() {
  // Cancels whichever of the four requests is still running.
  if (rankRequest_) rankRequest_->cancel();
  if (categoryRequest_) categoryRequest_->cancel();
  if (listRequest_) listRequest_->cancel();
  if (searchRequest_) searchRequest_->cancel();
}

// Indexing by curKey_ reaches the list of the tab in front; currentList goes through it too.
std::vector<std::shared_ptr<JWBaseDataObject>>& XRBookStoreViewController::list() { return lists_[curKey_]; }

const std::vector<std::shared_ptr<JWBaseDataObject>>& XRBookStoreViewController::currentList() const {
  return const_cast<XRBookStoreViewController*>(this)->list();
}

// The table gets one section holding the current list, or none when it is empty, so an empty tab
// shows no rows.
void XRBookStoreViewController::syncList() {
  sectionArray().clear();
  if (!list().empty()) sectionArray().push_back(list());
}

void XRBookStoreViewController::loadView() {
  XRBookStoreBaseViewController::loadView();
  auto base = std::dynamic_pointer_cast<XRBookStoreBaseView>(view());
  base->setBackgroundColor(UIColorManage::getThemeColor());
  // Table content starts below the page's top bars and the strip that storeView_ draws over it.
  base->setTopInset(kPageTopBars + kStripHeight);
  base->tableView()->setBackgroundColor(UIColorManage::getTableBackColor());
  base->tableView()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  // Both cell kinds are registered; createCellForTableView picks one by curType_.
  base->tableView()->registerCellClass<XRBookListCell>(XRBookListCell::kReuseIdentifier);
  base->tableView()->registerCellClass<XRBookCategoryCell>(XRBookCategoryCell::kReuseIdentifier);
  const auto b = base->bounds();
  // storeView_ covers the area below the top bars in front of the table, so its hitTest decides
  // which touches pass through.
  storeView_ = XRBookStoreView::create({0, kPageTopBars, b.width(), std::max(0.0, b.height() - kPageTopBars)});
  storeView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  auto self = std::static_pointer_cast<XRBookStoreViewController>(sharedController());
  // The controller serves as both the segment's and the search bar's delegate.
  storeView_->setDelegate(self, self);
  base->addSubview(storeView_);
}

void XRBookStoreViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  setControllerTitle(storeLocalized("Bookstore"));
  // Selects key 0 and puts the hot list, empty at first, into the section.
  prepareDataArrayForTab(0);
  // Book rows hold 3 tiles (5 on a pad), so row r starts at item r times this count.
  setItemNumPerLine(XRBookListCell::itemsPerRow());
  curType_ = kHot;
  // The back item appears only when bShowBack_ is set; its action holds the controller weakly.
  if (bShowBack_) {
    std::weak_ptr<XRBookStoreViewController> weak =
        std::static_pointer_cast<XRBookStoreViewController>(sharedController());
    ToolUtility::setLeftBackNavItem(*this, [weak] {
      if (auto s = weak.lock()) s->doBack();
    });
  }
}

void XRBookStoreViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void XRBookStoreViewController::prepareDataArrayForTab(int64_t key) {
  curKey_ = key;
  // A tab whose list is still empty is marked not ended, so the load-more footer can ask for its
  // first items.
  if (list().empty()) setIsEnd(false);
  syncList();
}

// Saves the outgoing tab's end flag; categories are recorded as ended whatever isEnd says.
void XRBookStoreViewController::storeEndFlag() {
  switch (curType_) {
    case kHot:
      bBookListEnd_ = isEnd();
      break;
    case kNewest:
      bBookNewEnd_ = isEnd();
      break;
    case kCategories:
      bBookCategoryEnd_ = true;
      break;
    default:
      break;
  }
}

// Restores the saved flag of the tab now current; search has none and keeps isEnd as it is.
void XRBookStoreViewController::updateEndFlag() {
  switch (curType_) {
    case kHot:
      setIsEnd(bBookListEnd_);
      break;
    case kNewest:
      setIsEnd(bBookNewEnd_);
      break;
    case kCategories:
      setIsEnd(bBookCategoryEnd_);
      break;
    default:
      break;
  }
}

void XRBookStoreViewController::segmentedControlTouchedAtIndex(ui::SegmentedControl&, int index) {
  segmentedViewControllerTouchedAtIndex(index);
}

void XRBookStoreViewController::segmentedViewControllerTouchedAtIndex(int index) {
  // Pending list and category answers are dropped so they do not land after the switch; the rank
  // and search requests are not cancelled.
  if (listRequest_) listRequest_->cancel();
  if (categoryRequest_) categoryRequest_->cancel();
  // Must run before curType_ changes, so the flag is saved under the tab being left.
  storeEndFlag();
  switch (index) {
    case 0:
      curType_ = kHot;
      setItemNumPerLine(XRBookListCell::itemsPerRow());
      storeView_->setBSearchMode(false);
      break;
    case 1:
      curType_ = kSearch;
      storeView_->setBSearchMode(true);
      break;
    case 2:
      curType_ = kCategories;
      setItemNumPerLine(XRBookCategoryCell::itemsPerRow());
      storeView_->setBSearchMode(false);
      break;
    // Any other index leaves the type, search mode and table untouched.
    default:
      return;
  }
  // The table is hidden in search mode, leaving the search bar and background button on the page.
  if (auto t = tableView()) t->setHidden(curType_ == kSearch);
  // The segment index doubles as the list key, so search (1) gets its own empty list.
  prepareDataArrayForTab(index);
  updateEndFlag();
  // Footer and pull-down spinners from the previous tab are closed before the reload.
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
  if (auto t = tableView()) t->reloadData();
}

// Each kind has one request in flight: the previous one of that kind is cancelled first. Search
// has no list to load here.
void XRBookStoreViewController::loadmoreData() {
  auto self = std::static_pointer_cast<XRBookStoreViewController>(sharedController());
  switch (curType_) {
    case kHot:
      if (rankRequest_) rankRequest_->cancel();
      // The ranking comes back whole, so rankCompleted replaces the hot list rather than
      // appending.
      rankRequest_ = VQOLZSRankBookListRequest::create(kHotRankingId);
      rankRequest_->start(self, &XRBookStoreViewController::rankCompleted, &XRBookStoreViewController::requestFailed);
      break;
    case kCategories:
      if (categoryRequest_) categoryRequest_->cancel();
      categoryRequest_ = VQBookCategorysRequest::create();
      categoryRequest_->start(self, &XRBookStoreViewController::categoryCompleted,
                              &XRBookStoreViewController::requestFailed);
      break;
    case kNewest:
      if (listRequest_) listRequest_->cancel();
      // Pages of 30: with 60 books held, 60/30+1 asks for page 3; the third argument is passed as
      // 10.
      listRequest_ = VQBookListRequest::create(static_cast<int64_t>(list().size()) / 30 + 1, 30, 10);
      listRequest_->start(self, &XRBookStoreViewController::listCompleted, &XRBookStoreViewController::requestFailed);
      break;
    default:
      break;
  }
}

void XRBookStoreViewController::refreshData() {
  // Emptying the list and section first means the reload after the answer shows only fresh items.
  list().clear();
  syncList();
  loadmoreData();
}

void XRBookStoreViewController::doSearch(const std::string& text) {
  if (searchRequest_) searchRequest_->cancel();
  // Starts at page 0 with up to 100 results, all handed to one result page.
  searchRequest_ = VQOLSearchRequest::create(text, 0);
  searchRequest_->setPSize(100);
  searchRequest_->start(std::static_pointer_cast<XRBookStoreViewController>(sharedController()),
                        &XRBookStoreViewController::searchCompleted, &XRBookStoreViewController::searchFailed);
}

std::shared_ptr<ui::TableViewCell> XRBookStoreViewController::createCellForTableView(ui::TableView& tableView,
                                                                                     const ui::IndexPath& indexPath) {
  auto self = std::static_pointer_cast<XRBookStoreViewController>(sharedController());
  // Row r's first item: e.g. row 2 with 3 per line starts at item 6.
  const int64_t start = indexPath.row * itemNumPerLine();
  if (curType_ == kCategories) {
    auto cell = std::static_pointer_cast<XRBookCategoryCell>(
        tableView.dequeueReusableCellWithIdentifier(XRBookCategoryCell::kReuseIdentifier, indexPath));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(gfx::Color::clear());
    // Clears the tiles a dequeued cell still holds from the row it showed before.
    cell->resetCell();
    cell->setDelegate(self);
    // The whole list is passed; the cell shows only its slice from start.
    cell->setItemArray(list(), start);
    return cell;
  }
  auto cell = std::static_pointer_cast<XRBookListCell>(
      tableView.dequeueReusableCellWithIdentifier(XRBookListCell::kReuseIdentifier, indexPath));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setBackgroundColor(gfx::Color::clear());
  // A reused book cell may also hold a running cover download and queued URLs; resetCell drops
  // them before the new range is set.
  cell->resetCell();
  cell->setDelegate(self);
  cell->setItemArray(list(), start);
  return cell;
}

// Shared end of the rank, category and newest answers: refresh the section, reload, then close
// both spinners.
void XRBookStoreViewController::endLoading() {
  syncList();
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void XRBookStoreViewController::searchCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // An answer with no books leaves the user on the store with the spinner stopped.
  auto books = searchRequest_->books();
  if (!books) return;
  auto page = std::make_shared<OLBookStoreBookListViewController>();
  page->setBookArray(std::move(*books));
  page->setNavTitle(storeLocalized("Search result"));
  page->setBVQOLForce(true);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void XRBookStoreViewController::searchFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

void XRBookStoreViewController::rankCompleted(const std::shared_ptr<JWRequest>&) {
  if (auto rank = rankRequest_->ranking()) {
    std::vector<std::shared_ptr<JWBaseDataObject>> books;
    // A ranking without books gives an empty hot list, still marked ended.
    for (const auto& b : rank->books().value_or(std::vector<std::shared_ptr<ZSBook>>{})) books.push_back(b);
    lists_[0] = std::move(books);
    // isEnd changes only when hot is in front; bBookListEnd_ covers the other case for
    // updateEndFlag to restore.
    if (curType_ == kHot) setIsEnd(true);
    bBookListEnd_ = true;
  } else if (curType_ == kHot && list().empty()) {
    // Not asked again at once: the empty page shows "暂无内容" until a pull-down.
    setIsEnd(true);
  }
  endLoading();
}

void XRBookStoreViewController::categoryCompleted(const std::shared_ptr<JWRequest>& request) {
  if (auto page = std::static_pointer_cast<VQBookCategorysRequest>(request)->categoryList()) {
    // Categories append to key 2 whatever tab is in front; a page without next ends loading.
    for (const auto& c : page->result()) lists_[2].push_back(c);
    if (!page->next()) setIsEnd(true);
  } else if (list().empty()) {
    setIsEnd(true);
  }
  endLoading();
}

void XRBookStoreViewController::listCompleted(const std::shared_ptr<JWRequest>& request) {
  if (auto page = std::static_pointer_cast<VQBookListRequest>(request)->bookList()) {
    // Newest books append to key 3, so the next loadmoreData asks for the following page of 30.
    for (const auto& b : page->result()) lists_[3].push_back(b);
    if (!page->next()) setIsEnd(true);
  } else if (list().empty()) {
    setIsEnd(true);
  }
  endLoading();
}

void XRBookStoreViewController::requestFailed(const std::shared_ptr<JWRequest>& request) {
  // Logs the code, 0 without a request, before the base handles the failure.
  base::logInfo("error code: " + std::to_string(request ? request->errCode() : 0));
  XRBookStoreBaseViewController::requestFailed(request);
}

// A retry reissues the request for the tab now in front, which may differ from the failed one's.
void XRBookStoreViewController::retryRequest(const std::shared_ptr<JWRequest>&) { loadmoreData(); }

void XRBookStoreViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  // Without a retry, a list with rows closes the footer; an empty one stops the load-more cell
  // instead.
  if (!list().empty())
    finishLoadmoreTableViewData();
  else
    stopLoadmoreCell();
}

void XRBookStoreViewController::xrBookListCellBookClickedAtIndex(XRBookListCell&, int64_t index) {
  // The tag is a list index; one outside the current list, e.g. after a tab switch, is ignored.
  if (index < 0 || static_cast<size_t>(index) >= list().size()) return;
  auto nav = navigationController();
  if (!nav) return;
  const auto& record = list()[static_cast<size_t>(index)];
  // Ranking books open the online detail page by id and title; record types other than ZSBook and
  // VQBook do nothing.
  if (auto book = std::dynamic_pointer_cast<ZSBook>(record)) {
    auto page = std::make_shared<OLBookStoreDetailViewController>();
    page->setBookId(book->bookId());
    page->setBookName(book->title());
    page->setBVQModeForce(true);
    nav->pushViewController(page, true);
  } else if (auto book = std::dynamic_pointer_cast<VQBook>(record)) {
    // A newest-books tile: the downloadable-book page suits a catalogue book.
    auto page = std::make_shared<XRBookDetailViewController>();
    page->setBook(book);
    nav->pushViewController(page, true);
  }
}

void XRBookStoreViewController::xrBookCategoryCellCategoryClickedAtIndex(XRBookCategoryCell&, int64_t index) {
  // Only a VQCategory at a valid index, with a navigation controller present, opens the category's
  // book list, titled with its name.
  if (index < 0 || static_cast<size_t>(index) >= list().size()) return;
  auto category = std::dynamic_pointer_cast<VQCategory>(list()[static_cast<size_t>(index)]);
  auto nav = navigationController();
  if (!category || !nav) return;
  auto page = std::make_shared<XRBookStoreListViewController>();
  page->setCategory(category);
  page->setControllerTitle(category->categoryName());
  nav->pushViewController(page, true);
}

void XRBookStoreViewController::searchBarTextDidBeginEditing(ui::SearchBar& bar) {
  // The cancel button shows only while the bar is being edited.
  bar.setShowsCancelButton(true, true);
}
void XRBookStoreViewController::searchBarTextDidEndEditing(ui::SearchBar& bar) {
  bar.setShowsCancelButton(false, true);
}
void XRBookStoreViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) { bar.endEditing(); }

void XRBookStoreViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  auto nav = navigationController();
  JWAnimationView::stopAnimation();
  // Any running spinner is stopped before a new one covers the navigation view, or this view
  // without one; searchCompleted or searchFailed stops it.
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), true, false, 0);
  doSearch(bar.text());
  bar.endEditing();
}

// ------------------------------------------------------------------------ category books

XRBookStoreListViewController::~XRBookStoreListViewController() {
  // Cancels the category request if it is still running.
  if (request_) request_->cancel();
}

void XRBookStoreListViewController::syncList() {
  sectionArray().clear();
  // One section holding all the category's books, none while empty.
  if (!books_.empty()) sectionArray().push_back(books_);
}

void XRBookStoreListViewController::viewDidLoad() {
  setBMutiSection(true);
  setItemNumPerLine(XRBookListCell::itemsPerRow());
  XRBookStoreBaseViewController::viewDidLoad();
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  // Only the top bars are inset here; this page has no strip.
  if (auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(view())) v->setTopInset(kPageTopBars);
  if (auto t = tableView()) {
    t->setBackgroundColor(UIColorManage::getTableBackColor());
    t->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    t->registerCellClass<XRBookListCell>(XRBookListCell::kReuseIdentifier);
  }
  std::weak_ptr<XRBookStoreListViewController> weak =
      std::static_pointer_cast<XRBookStoreListViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
}

void XRBookStoreListViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void XRBookStoreListViewController::loadmoreData() {
  if (request_) request_->cancel();
  // Without a category the request is made with id 0.
  request_ = VQBookCategoryBookListRequest::create(category_ ? category_->categoryID() : 0);
  request_->start(std::static_pointer_cast<XRBookStoreListViewController>(sharedController()),
                  &XRBookStoreListViewController::requestCompleted, &XRBookStoreListViewController::requestFailed);
}

void XRBookStoreListViewController::refreshData() {
  books_.clear();
  syncList();
  loadmoreData();
}

void XRBookStoreListViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  // A cancelled request, such as one replaced by a newer loadmoreData, is not retried.
  if (request && !request->cancelled()) loadmoreData();
}

void XRBookStoreListViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  // Cancelled requests leave the footer and load-more cell alone.
  if (!request || request->cancelled()) return;
  if (!books_.empty())
    finishLoadmoreTableViewData();
  else
    stopLoadmoreCell();
}

std::shared_ptr<ui::TableViewCell> XRBookStoreListViewController::createCellForTableView(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<XRBookListCell>(
      tableView.dequeueReusableCellWithIdentifier(XRBookListCell::kReuseIdentifier, indexPath));
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  cell->setBackgroundColor(gfx::Color::clear());
  cell->resetCell();
  cell->setDelegate(std::static_pointer_cast<XRBookStoreListViewController>(sharedController()));
  // Each row starts at row times the tiles per line, indexing books_.
  cell->setItemArray(books_, indexPath.row * itemNumPerLine());
  return cell;
}

void XRBookStoreListViewController::requestCompleted(const std::shared_ptr<JWRequest>&) {
  // A missing book list with books already shown leaves isEnd as it was.
  if (auto page = request_->bookList()) {
    for (const auto& b : page->result()) books_.push_back(b);
    // The request has no page argument: its first page is all the list shows.
    setIsEnd(true);
  } else if (books_.empty()) {
    setIsEnd(true);
  }
  syncList();
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void XRBookStoreListViewController::xrBookListCellBookClickedAtIndex(XRBookListCell&, int64_t index) {
  // Only a VQBook at a valid index, with a navigation controller present, opens the
  // downloadable-book page.
  if (index < 0 || static_cast<size_t>(index) >= books_.size()) return;
  auto book = std::dynamic_pointer_cast<VQBook>(books_[static_cast<size_t>(index)]);
  auto nav = navigationController();
  if (!book || !nav) return;
  auto page = std::make_shared<XRBookDetailViewController>();
  page->setBook(book);
  nav->pushViewController(page, true);
}
