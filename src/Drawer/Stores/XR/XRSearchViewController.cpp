/*
 * Runs the search page: a two-button source switch chooses between the catalogue search and the YS
 * search, a rounded search bar sits in the navigation bar, and a view over the results table holds
 * the switch, a suggestion table and a "no result" label. Each source keeps its own result list in
 * lists_, key 0 for the catalogue and key 1 for YS; prepareDataArrayForTab moves curKey_ and
 * syncList puts the current list into the base table's one section. In YS mode every text change
 * asks for suggestions, and picking one fills the bar and searches. A catalogue search comes back
 * in one answer and ends the list, while YS results come page by page until the reported page
 * count or kMaxYsPages is reached. Each YS answer stores the esid it carries, and the next YS or
 * suggestion request sends it. Callbacks from views and notifications hold the controller only
 * weakly.
 */
#include "Drawer/Stores/XR/XRSearchViewController.h"

#include <algorithm>

#include "Drawer/RootViewController.h"
#include "Drawer/Stores/OL/OLBSBookSummaryCell.h"
#include "Drawer/Stores/Records/YSBookSearchList.h"
#include "Drawer/Stores/Requests/CatalogueRequests.h"
#include "Drawer/Stores/Requests/YSSearchRequests.h"
#include "Drawer/Stores/YS/YSBookDetailViewController.h"
#include "OnlineSources/Records/YSBookDetail.h"
#include "OnlineSources/YSESIDManager.h"
#include "Store/StoreLook.h"
#include "Store/Records/VQBook.h"
#include "Store/XRBookDetailViewController.h"
#include "Utilites/AppServices.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/DrawerController.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "Utilites/NotificationNames.h"

// ------------------------------------------------------------------------ source switch

std::shared_ptr<XRSourceSwitchView> XRSourceSwitchView::create(const gfx::Rect& frame) {
  std::shared_ptr<XRSourceSwitchView> view(new XRSourceSwitchView(frame));
  // The buttons' actions capture a weak pointer, so the view is not kept alive by its own buttons.
  std::weak_ptr<XRSourceSwitchView> weak = view;
  for (int i = 0; i < 2; ++i) {
    auto b = ui::Button::create();
    b->setTitleFont(gfx::Font::systemFont(16));
    b->setTitleColor(gfx::Color::gray());
    b->setTitleColor(UIColorManage::getThemeColor(), ui::ControlStateSelected);
    b->addAction(ui::ControlEventTouchUpInside, [weak, i](ui::Control&, const ui::Event*) {
      auto v = weak.lock();
      // A tap on the button already selected does nothing. Otherwise button i stands for type i +
      // 1: the second button (i = 1) selects type 2 and passes 2 to clicked_.
      if (!v || v->curType_ == i + 1) return;
      v->setCurType(i + 1);
      if (v->clicked_) v->clicked_(i + 1);
    });
    view->addSubview(b);
    view->buttons_[i] = b;
  }
  // Starts on type 1 without calling clicked_, which only taps trigger.
  view->setCurType(1);
  return view;
}

void XRSourceSwitchView::setTitles(const std::string& first, const std::string& second) {
  buttons_[0]->setTitle(first);
  buttons_[1]->setTitle(second);
}

void XRSourceSwitchView::setCurType(int64_t type) {
  // Any value but 2 falls back to 1, so setCurType(0) selects the first button and curType_ stays
  // 1 or 2.
  curType_ = type == 2 ? 2 : 1;
  buttons_[0]->setSelected(curType_ == 1);
  buttons_[1]->setSelected(curType_ == 2);
}

void XRSourceSwitchView::layoutSubviews() {
  View::layoutSubviews();
  // Two equal halves: a bounds 320 points wide gives buttons at x 0 and x 160, each 160 wide.
  const double w = bounds().width() / 2, h = bounds().height();
  buttons_[0]->setFrame({0, 0, w, h});
  buttons_[1]->setFrame({w, 0, w, h});
}

// ------------------------------------------------------------------------ search bar

std::shared_ptr<XRSearchBar> XRSearchBar::create(const gfx::Rect& frame) {
  std::shared_ptr<XRSearchBar> bar(new XRSearchBar(frame));
  bar->setBackgroundColor(gfx::Color::white());
  bar->layer().setCornerRadius(4);
  bar->tip_ = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("search_tip"));
  bar->tip_->setContentMode(ui::ContentMode::ScaleAspectFit);
  bar->addSubview(bar->tip_);
  bar->field_ = std::make_shared<ui::TextField>();
  bar->field_->setBackgroundColor(gfx::Color::clear());
  bar->field_->setKeyboardType(ui::KeyboardType::Default);
  bar->field_->setReturnKeyType(ui::ReturnKeyType::Search);
  // The return key reads "Search", and pressing it reaches the page's textFieldShouldReturn.
  bar->field_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  bar->addSubview(bar->field_);
  return bar;
}

// The delegate is set on the inner field, so the page gets the field's callbacks directly.
void XRSearchBar::setDelegate(std::weak_ptr<ui::TextFieldDelegate> d) { field_->setDelegate(std::move(d)); }

void XRSearchBar::showKeyboard() {
  // The checks stop focus from being asked for again, or given up, when it already is in that
  // state.
  if (!field_->isFirstResponder()) field_->becomeFirstResponder();
}

void XRSearchBar::hideKeyboard() {
  if (field_->isFirstResponder()) field_->resignFirstResponder();
}

std::string XRSearchBar::searchText() const { return field_->text(); }
void XRSearchBar::setText(const std::string& text) { field_->setText(text); }
void XRSearchBar::setPlaceHoder(const std::string& text) { field_->setPlaceholder(text); }

void XRSearchBar::layoutSubviews() {
  View::layoutSubviews();
  tip_->setFrame({6, 6, 18, 19});
  // The field starts past the 30-point icon area. Its width is clamped at 0 so a very narrow bar
  // never produces a negative width.
  field_->setFrame({30, 4, std::max(0.0, bounds().width() - 30), 26});
}

// ------------------------------------------------------------------------ view

std::shared_ptr<XRSearchView> XRSearchView::create(const gfx::Rect& frame) {
  std::shared_ptr<XRSearchView> view(new XRSearchView(frame));
  view->build();
  return view;
}

void XRSearchView::build() {
  setBackgroundColor(gfx::Color::clear());
  // The switch is built at the current width and re-framed in layoutSubviews.
  switch_ = XRSourceSwitchView::create({0, 0, bounds().width(), 50});
  switch_->setTitles(storeLocalized("Vaquel Book"), storeLocalized("YS Book"));
  switch_->setBackgroundColor(UIColorManage::getTableBackColor());
  // Built and laid out, but not placed: searches go to the catalogue.
  suggestTable_ = std::make_shared<ui::TableView>(bounds(), ui::TableViewStyle::Plain);
  suggestTable_->setBackgroundColor(gfx::Color::white());
  suggestTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
  suggestTable_->setHidden(true);
  // build runs from create after the shared_ptr owns the view, so shared() can hand the table this
  // view as its data source and delegate.
  auto self = std::static_pointer_cast<XRSearchView>(shared());
  suggestTable_->setDataSource(self);
  suggestTable_->setDelegate(self);
  addSubview(suggestTable_);
  noResult_ = std::make_shared<ui::Label>();
  noResult_->setText(storeLocalized("No Resoult"));
  noResult_->setFont(gfx::Font::systemFont(18));
  noResult_->setTextColor(gfx::Color::gray());
  noResult_->setTextAlignment(gfx::TextAlignment::Center);
  noResult_->setAdjustsFontSizeToFitWidth(true);
  noResult_->setBackgroundColor(gfx::Color::clear());
  noResult_->setHidden(true);
  addSubview(noResult_);
}

// Switch type 2 becomes search type 1 (YS) and type 1 becomes 0 (catalogue). These values match
// the controller's lists_ keys.
int64_t XRSearchView::curSearchType() const { return switch_->curType() == 2 ? 1 : 0; }

void XRSearchView::reloadSuggest() {
  suggestTable_->reloadData();
  // An empty suggestion array never unhides the table, and the table's current visibility is kept.
  if (!suggestArray_.empty()) suggestTable_->setHidden(false);
}

void XRSearchView::hideSuggest() { suggestTable_->setHidden(true); }
void XRSearchView::showNoResoultView(bool show) { noResult_->setHidden(!show); }

void XRSearchView::postTouchNotification() {
  // Posted only while suggestions show. The page answers it by putting the keyboard away.
  if (!suggestTable_->isHidden()) base::NotificationCenter::defaultCenter().post(notify::kTouchSuggest);
}

void XRSearchView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  switch_->setFrame({0, 0, w, 50});
  // Forces the switch to lay out its two buttons at the new width right away.
  switch_->layoutIfNeeded();
  suggestTable_->setFrame(bounds());
  noResult_->setFrame({0, 80, w, 24});
}

std::shared_ptr<ui::View> XRSearchView::hitTest(gfx::Point point, const ui::Event* event) {
  auto hit = View::hitTest(point, event);
  // Touches on the view's own background or on the no-result label return nullptr, so they reach
  // the results table underneath. Hits on the other subviews are kept.
  return hit.get() == this || hit == noResult_ ? nullptr : hit;
}

int XRSearchView::tableViewNumberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(suggestArray_.size()); }

std::shared_ptr<ui::TableViewCell> XRSearchView::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier("suggestCell");
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "suggestCell");
  const auto row = static_cast<size_t>(indexPath.row);
  // A row past the end of the array shows empty text instead of reading out of range.
  cell->textLabel()->setText(row < suggestArray_.size() ? suggestArray_[row] : std::string());
  cell->textLabel()->setTextColor(gfx::Color::black());
  return cell;
}

void XRSearchView::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The keyboard is put away before the query block fills the bar and runs the search.
  postTouchNotification();
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < suggestArray_.size() && queryBlock_) queryBlock_(suggestArray_[row]);
}

// Scrolling the suggestions also puts the keyboard away, through the same notification.
void XRSearchView::scrollViewDidScroll(ui::ScrollView&) { postTouchNotification(); }

// ------------------------------------------------------------------------ page

XRSearchViewController::XRSearchViewController() {
  setBMutiSection(true);
  setBShouldLoadFirst(false);
  // Both lists exist from the start. Since curKey_ only ever becomes 0 or 1, operator[] in list()
  // never adds a new entry.
  lists_[0];
  lists_[1];
}

XRSearchViewController::~XRSearchViewController() {
  JWAnimationView::stopAnimation();
  // Tears down what may still be in flight: the spinner, the keyboard focus and any of the three
  // requests.
  if (searchBar_) searchBar_->hideKeyboard();
  if (suggestRequest_) suggestRequest_->cancel();
  if (ysSearchRequest_) ysSearchRequest_->cancel();
  if (vqSearchRequest_) vqSearchRequest_->cancel();
}

std::vector<std::shared_ptr<JWBaseDataObject>>& XRSearchViewController::list() { return lists_[curKey_]; }

const std::vector<std::shared_ptr<JWBaseDataObject>>& XRSearchViewController::currentList() const {
  // Reuses list(). The lookup cannot insert, because keys 0 and 1 already exist.
  return const_cast<XRSearchViewController*>(this)->list();
}

void XRSearchViewController::syncList() {
  sectionArray().clear();
  // An empty list leaves no section at all. Every change to a list is followed by this call so the
  // table sees it.
  if (!list().empty()) sectionArray().push_back(list());
}

void XRSearchViewController::loadView() {
  XRBookStoreBaseViewController::loadView();
  auto base = std::dynamic_pointer_cast<XRBookStoreBaseView>(view());
  base->setBackgroundColor(UIColorManage::getThemeColor());
  base->setTopInset(kPageTopBars);
  auto table = base->tableView();
  table->setBackgroundColor(UIColorManage::getTableBackColor());
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
  table->haveHeadReload(false);
  table->registerCellClass<OLBSBookSummaryCell>(OLBSBookSummaryCell::kReuseIdentifier);
  // Laid over the results table and resized with the base. Its hitTest lets touches on empty parts
  // reach the table.
  searchView_ = XRSearchView::create(pageContentFrame(base->bounds()));
  searchView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  base->addSubview(searchView_);
  auto self = std::static_pointer_cast<XRSearchViewController>(sharedController());
  std::weak_ptr<XRSearchViewController> weak = self;
  // The source switch's callback goes through sourceTypeClicked, which swaps the shown list and
  // the placeholder.
  searchView_->sourceSwitch()->setDelegate([weak](int64_t type) {
    if (auto page = weak.lock()) page->sourceTypeClicked(type);
  });
  searchView_->setSearchQueryBlock([weak](const std::string& query) {
    auto page = weak.lock();
    if (!page) return;
    // A picked suggestion first fills the bar, so the bar shows what was searched.
    if (page->searchBar_) page->searchBar_->setText(query);
    page->doSearch(query);
  });
}

void XRSearchViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  std::weak_ptr<XRSearchViewController> weak = std::static_pointer_cast<XRSearchViewController>(sharedController());
  auto& center = base::NotificationCenter::defaultCenter();
  // The observer gets change notifications from any text field, since no object is given.
  // textChanged reads the bar's own text either way.
  textObservation_ =
      center.addObserver(ui::kTextFieldTextDidChangeNotification, nullptr, [weak](const base::Notification&) {
        if (auto p = weak.lock()) p->textChanged();
      });
  touchObservation_ = center.addObserver(notify::kTouchSuggest, nullptr, [weak](const base::Notification&) {
    if (auto p = weak.lock()) p->hideKeyboard();
  });
  // The keyboard comes up half a second after loading, and only if the page still exists then.
  base::RunLoop::main().performAfter(this, 0.5, [weak] {
    if (auto p = weak.lock()) p->showKeyboard();
  });
}

void XRSearchViewController::setShelfButtonShown(bool shown) {
  auto services = AppServices::current();
  auto container = services ? services->mmController() : nullptr;
  // The root is reached through the drawer's center controller. If any link is missing, the shelf
  // button is left as it is.
  auto root = container ? std::dynamic_pointer_cast<RootViewController>(container->centerViewController()) : nullptr;
  if (!root) return;
  if (shown)
    root->showShelfBtn();
  else
    root->hideShelfBtn();
}

void XRSearchViewController::viewWillAppear(bool animated) {
  XRBookStoreBaseViewController::viewWillAppear(animated);
  auto nav = navigationController();
  // Without a navigation controller, the page's own width places the cancel button.
  const double navWidth = nav ? nav->view()->bounds().width() : view()->bounds().width();
  // The cancel button and the bar are built once and reused. The navigation items are set again on
  // every appearance because viewWillDisappear clears them.
  if (!cancelButton_) {
    cancelButton_ = ui::Button::create();
    cancelButton_->setTitle(storeLocalized("Cancel"));
    cancelButton_->setTitleFont(gfx::Font::systemFont(18));
    cancelButton_->setTitleColor(gfx::Color::white());
    cancelButton_->setTitleColor(gfx::Color(1, 1, 1, 0.7), ui::ControlStateHighlighted);
    cancelButton_->setBackgroundColor(gfx::Color::clear());
    const double w = gfx::Font::systemFont(18).advance(storeLocalized("Cancel"));
    // Right-aligned 10 points from the edge and as wide as its text: for a 320-point width and a
    // 36-point title, x is 274.
    cancelButton_->setFrame({navWidth - 10 - w, 7, w, 30});
    std::weak_ptr<XRSearchViewController> weak = std::static_pointer_cast<XRSearchViewController>(sharedController());
    cancelButton_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
      if (auto p = weak.lock()) p->doBack();
    });
  }
  if (!searchBar_) {
    // The bar runs from x 10 to 10 points short of the cancel button. With the button at 274 that
    // makes it 254 wide.
    searchBar_ = XRSearchBar::create({10, 7, std::max(0.0, cancelButton_->frame().minX() - 20), 30});
    searchBar_->setPlaceHoder(storeLocalized("Search"));
    searchBar_->setDelegate(std::static_pointer_cast<XRSearchViewController>(sharedController()));
  }
  navigationItem().setTitleView(searchBar_);
  navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(cancelButton_));
  // An empty 10-point view takes the left item's place.
  navigationItem().setLeftBarButtonItem(
      ui::BarButtonItem::withCustomView(std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10})));
  // The shelf button stays hidden while this page shows, and viewWillDisappear brings it back.
  setShelfButtonShown(false);
}

void XRSearchViewController::viewWillDisappear(bool animated) {
  XRBookStoreBaseViewController::viewWillDisappear(animated);
  navigationItem().setTitleView(nullptr);
  navigationItem().setRightBarButtonItem(nullptr);
  setShelfButtonShown(true);
  JWAnimationView::stopAnimation();
}

void XRSearchViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void XRSearchViewController::showKeyboard() {
  if (searchBar_) searchBar_->showKeyboard();
}

void XRSearchViewController::hideKeyboard() {
  if (searchBar_) searchBar_->hideKeyboard();
}

bool XRSearchViewController::textFieldShouldReturn(ui::TextField& field) {
  // Return puts the keyboard away and searches the field's text. Empty text changes nothing,
  // because doSearch ignores it.
  field.resignFirstResponder();
  doSearch(field.text());
  return true;
}

void XRSearchViewController::prepareDataArrayForTab(int64_t key) {
  curKey_ = key;
  // Moving to an empty list clears the shared end flag so more can be asked. A list that already
  // has rows keeps the flag as it is.
  if (list().empty()) setIsEnd(false);
  syncList();
}

void XRSearchViewController::doSearch(const std::string& query) {
  // An empty query leaves both lists and every request untouched.
  if (query.empty()) return;
  // Only the current source's list is cleared. The other source keeps its results for when the
  // switch goes back.
  list().clear();
  syncList();
  auto self = std::static_pointer_cast<XRSearchViewController>(sharedController());
  if (searchView_->curSearchType() == 0) {
    vqQuery_ = query;
    vqPageNum_ = 1;
    setIsEnd(false);
    // A new catalogue query cancels the catalogue request still out before sending its own.
    if (vqSearchRequest_) vqSearchRequest_->cancel();
    vqSearchRequest_ = VQBookSearchRequest::create(query);
    vqSearchRequest_->start(self, &XRSearchViewController::vqSearchCompleted, &XRSearchViewController::requestFailed);
    return;
  }
  ysQuery_ = query;
  ysPageNum_ = 1;
  setIsEnd(false);
  // A pending suggestion request is cancelled and the suggestions are hidden so they do not cover
  // the new results, and a spinner covers the navigation view until the answer.
  if (suggestRequest_) suggestRequest_->cancel();
  sendYsSearch();
  searchView_->hideSuggest();
  auto nav = navigationController();
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(std::nullopt, nav ? *nav->view() : *view(), true, false, 0);
}

void XRSearchViewController::sendYsSearch() {
  if (ysSearchRequest_) ysSearchRequest_->cancel();
  // Each page asks with ysQuery_ and ysPageNum_ and with the esid that the last YS answer stored.
  ysSearchRequest_ = YSSearchRequest::create(ysQuery_, ysPageNum_, YSESIDManager::shareManager().esid());
  ysSearchRequest_->start(std::static_pointer_cast<XRSearchViewController>(sharedController()),
                          &XRSearchViewController::ysSearchCompleted, &XRSearchViewController::requestFailed);
}

void XRSearchViewController::loadmoreData() {
  // Loading more applies only to YS after a search. For the catalogue, or before any YS query, the
  // footer is stopped at once.
  if (searchView_->curSearchType() != 1 || ysQuery_.empty()) {
    // Nothing more comes for the catalogue: the footer stops waiting.
    isLoadingmore_ = false;
    finishLoadmoreTableViewData();
    return;
  }
  // After page 1, a pull-up asks for page 2 with the same query.
  ++ysPageNum_;
  sendYsSearch();
}

void XRSearchViewController::refreshData() {
  // Clears the current list and then takes loadmoreData's path, which on YS asks for the page
  // after ysPageNum_.
  list().clear();
  syncList();
  loadmoreData();
}

void XRSearchViewController::textChanged() {
  // Suggestions are asked only in YS mode. Each change cancels the previous suggestion request, so
  // only the latest text is asked.
  if (!searchView_ || searchView_->curSearchType() != 1 || !searchBar_) return;
  if (suggestRequest_) suggestRequest_->cancel();
  suggestRequest_ = YSSearchSuggestRequest::create(searchBar_->searchText(), YSESIDManager::shareManager().esid());
  suggestRequest_->start(std::static_pointer_cast<XRSearchViewController>(sharedController()),
                         &XRSearchViewController::suggestCompleted, &XRSearchViewController::suggestFailed);
}

void XRSearchViewController::sourceTypeClicked(int64_t type) {
  // Any loading still running is ended before the shown list changes.
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
  if (type == 1) {
    prepareDataArrayForTab(0);
    if (searchBar_) searchBar_->setPlaceHoder(storeLocalized("Search"));
  } else {
    prepareDataArrayForTab(1);
    // Going back to YS sets the end flag again if the last page was reached. For example, with
    // totalPage 3 and ysPageNum_ 3, no further page is asked, unless kMaxYsPages is lower and
    // ended the list earlier.
    if (lastYsPage_ && ysPageNum_ >= std::min(lastYsPage_->totalPage(), kMaxYsPages)) setIsEnd(true);
    if (searchBar_) searchBar_->setPlaceHoder(storeLocalized("Torvane search"));
  }
  searchView_->showNoResoultView(false);
  if (auto t = tableView()) t->reloadData();
}

std::shared_ptr<ui::TableViewCell> XRSearchViewController::createCellForTableView(ui::TableView& tableView,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<OLBSBookSummaryCell>(
      tableView.dequeueReusableCellWithIdentifier(OLBSBookSummaryCell::kReuseIdentifier, indexPath));
  // at() throws for a row outside the current list.
  const auto& record = list().at(static_cast<size_t>(indexPath.row));
  // The cell is filled according to the record's type. A record of neither type leaves the cell as
  // it was dequeued.
  if (auto ys = std::dynamic_pointer_cast<YSBookDetail>(record))
    cell->setYsBook(ys);
  else if (auto vq = std::dynamic_pointer_cast<VQBook>(record))
    cell->setVqBook(vq);
  return cell;
}

void XRSearchViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  auto nav = navigationController();
  const auto row = static_cast<size_t>(indexPath.row);
  // With no navigation controller, or a row no longer in the list, the tap does nothing.
  if (!nav || row >= list().size()) return;
  if (auto ys = std::dynamic_pointer_cast<YSBookDetail>(list()[row])) {
    auto page = std::make_shared<YSBookDetailViewController>();
    page->setYsBook(ys);
    nav->pushViewController(page, true);
  } else if (auto vq = std::dynamic_pointer_cast<VQBook>(list()[row])) {
    auto page = std::make_shared<XRBookDetailViewController>();
    page->setBook(vq);
    nav->pushViewController(page, true);
  }
}

void XRSearchViewController::suggestCompleted(const std::shared_ptr<JWRequest>&) {
  auto words = suggestRequest_->suggestions();
  // An answer without suggestions leaves the table as it was.
  if (!words) return;
  searchView_->setSuggestArray(std::move(*words));
  searchView_->reloadSuggest();
}

void XRSearchViewController::suggestFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

void XRSearchViewController::ysSearchCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // An answer without a readable list returns right after stopping the spinner.
  auto page = ysSearchRequest_->searchList();
  if (!page) return;
  lastYsPage_ = page;
  // The list ends once the page number reaches the smaller of the reported total and kMaxYsPages.
  // With a total of 2, the second page ends it unless the cap is lower.
  if (ysPageNum_ >= std::min(page->totalPage(), kMaxYsPages)) setIsEnd(true);
  // Results go into the YS list even if the catalogue is shown now. The section is only refreshed
  // while YS is shown.
  auto& ys = lists_[1];
  for (const auto& b : page->bookList()) ys.push_back(b);
  if (curKey_ == 1) syncList();
  // The no-result label follows the list shown, not necessarily the list just filled.
  searchView_->showNoResoultView(list().empty());
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
  searchView_->hideSuggest();
  // The esid from this answer is stored, and the next YS search or suggestion request sends it.
  YSESIDManager::shareManager().setEsid(page->esid());
}

void XRSearchViewController::vqSearchCompleted(const std::shared_ptr<JWRequest>&) {
  if (auto page = vqSearchRequest_->bookList()) {
    // Each catalogue answer is appended to the key-0 list. An unreadable answer adds nothing, yet
    // still ends the list below.
    for (const auto& b : page->result()) lists_[0].push_back(b);
  }
  // The catalogue search asks no further page, "next" or not.
  setIsEnd(true);
  if (curKey_ == 0) syncList();
  searchView_->showNoResoultView(list().empty());
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void XRSearchViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // Shared by both search requests' failures. It clears isLoadingmore_ and ends both the footer
  // and header loading, while suggestion failures go to suggestFailed instead.
  isLoadingmore_ = false;
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}
