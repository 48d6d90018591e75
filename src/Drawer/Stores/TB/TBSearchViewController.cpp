/*
 * The TB search screen. TBSearchView adds three things to the OL search view: a grey strip behind
 * the top, a dimming layer, and a suggestion table laid over that layer. Its edit mode moves the
 * search bar 20 points down and fades the layer in. TBSearchViewController is the delegate and
 * data source of both the hot-word table and the suggestion table, and tells them apart by their
 * tag. It keeps at most one request of each kind, cancelling the old one before starting the next,
 * and every answer or failure stops the busy animation. A finished search pushes an OL book list.
 * TBSearchListViewController shows a given array of books and passes a tapped one to tbAddBookTap.
 */
#include "Drawer/Stores/TB/TBSearchViewController.h"

#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/TB/TBItemSummaryCell.h"
#include "Drawer/Stores/TB/TBRankViewController.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "Utilites/NotificationNames.h"

// ------------------------------------------------------------------------ view

std::shared_ptr<TBSearchView> TBSearchView::create(const gfx::Rect& frame) {
  // The constructor is protected, so create is the way to get a view. build runs after
  // construction, so the TBSearchView override is the one called.
  std::shared_ptr<TBSearchView> view(new TBSearchView(frame));
  view->build();
  return view;
}

void TBSearchView::build() {
  OLBookStoreSearchView::build();
  setBackgroundColor(UIColorManage::getTableBackColor());
  topBackView_ = std::make_shared<ui::View>();
  topBackView_->setBackgroundColor(storeHex("bdbdc4"));
  // Index 0 puts the strip beneath every subview the base build has already added.
  insertSubview(topBackView_, 0);
  backView_ = std::make_shared<ui::View>();
  backView_->setBackgroundColor(gfx::Color(0, 0, 0, 0.5));
  // The dimming layer starts fully transparent; setEditMode(true) fades it to alpha 1.
  backView_->setAlpha(0);
  addSubview(backView_);
  suggestTable_ = std::make_shared<ui::TableView>(gfx::Rect{}, ui::TableViewStyle::Plain);
  // The suggestion table stays hidden until a suggestion answer calls showSuggestList(true).
  suggestTable_->setHidden(true);
  addSubview(suggestTable_);
}

// Both tables get the same delegate and data source, so the controller answers both. That is why
// every table callback there branches on the table's tag.
void TBSearchView::setDelegate(const std::shared_ptr<OLBookStoreSearchViewDelegate>& delegate) {
  OLBookStoreSearchView::setDelegate(delegate);
  suggestTable_->setDelegate(delegate);
  suggestTable_->setDataSource(delegate);
}

// Entering edit mode animates over 0.2 seconds, while leaving it snaps back at once. The bar sits
// at y 20 in edit mode and at y 0 otherwise, 50 high either way.
void TBSearchView::setEditMode(bool on) {
  editMode_ = on;
  const double w = bounds().width();
  auto bar = searchBar();
  auto back = backView_;
  if (on) {
    // The closure holds shared copies of the bar and the layer, so both outlive the call until the
    // animation runs.
    ui::View::animate(0.2, [bar, back, w] {
      bar->setFrame({0, 20, w, 50});
      back->setAlpha(1);
    });
  } else {
    bar->setFrame({0, 0, w, 50});
    back->setAlpha(0);
  }
}

void TBSearchView::showSuggestList(bool show) { suggestTable_->setHidden(!show); }
void TBSearchView::reloadSuggestList() { suggestTable_->reloadData(); }

void TBSearchView::layoutSubviews() {
  OLBookStoreSearchView::layoutSubviews();
  const double w = bounds().width(), h = bounds().height();
  // Edit mode is applied again after the base layout, so a relayout keeps the bar at y 20.
  if (editMode_) searchBar()->setFrame({0, 20, w, 50});
  // Example: in edit mode with bounds 320 by 568, the bar's maxY is 70, so b is 90 and the layer
  // is 568 - 90 - 49 = 429 high. std::max keeps the height at 0 when the view is shorter than b +
  // 49.
  const double b = searchBar()->frame().maxY() + 20;
  topBackView_->setFrame({0, 0, w, 40});
  backView_->setFrame({0, b, w, std::max(0.0, h - b - 49)});
  suggestTable_->setFrame(backView_->frame());
}

// ------------------------------------------------------------------------ page

TBSearchViewController::~TBSearchViewController() {
  // Stops any busy animation and cancels whichever of the three requests has been created.
  JWAnimationView::stopAnimation();
  if (searchRequest_) searchRequest_->cancel();
  if (suggestListRequest_) suggestListRequest_->cancel();
  if (hotKeysRequest_) hotKeysRequest_->cancel();
}

std::shared_ptr<ui::NavigationController> TBSearchViewController::navController() const {
  // nav_ is weak: the stack handed over by the store root is used while it lives, else the
  // controller's own.
  if (auto nav = nav_.lock()) return nav;
  return navigationController();
}

void TBSearchViewController::loadView() {
  ui::ViewController::loadView();
  auto v = TBSearchView::create(pageContentFrame(view()->bounds()));
  v->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view()->addSubview(v);
  searchView_ = v;
  // The view exists before the delegate is set, so setDelegate can reach its suggestion table.
  v->setDelegate(std::static_pointer_cast<TBSearchViewController>(sharedController()));
}

void TBSearchViewController::viewDidLoad() {
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  // The observer captures a weak pointer, so the notification block does not keep the controller
  // alive; the returned observation is kept in dismissObservation_.
  std::weak_ptr<TBSearchViewController> weak = std::static_pointer_cast<TBSearchViewController>(sharedController());
  dismissObservation_ = base::NotificationCenter::defaultCenter().addObserver(notify::kBookStoreDismiss, nullptr,
                                                                              [weak](const base::Notification&) {
                                                                                if (auto self = weak.lock())
                                                                                  self->bookStoreDismiss();
                                                                              });
  // Hot words are fetched on load only when ToolUtility::bVQBookStore() is true; freshClick
  // fetches them again.
  if (ToolUtility::bVQBookStore()) getHotKeys();
}

void TBSearchViewController::viewWillAppear(bool) {
  setNavBarShown(true);
  if (searchView_) searchView_->reloadSuggestList();
}

// Leaving the page always brings the navigation bar back, even if the user left while editing.
void TBSearchViewController::viewWillDisappear(bool) { setNavBarShown(true); }

void TBSearchViewController::setNavBarShown(bool shown) {
  // Shown uses pageContentFrame(bounds), hidden uses the whole bounds. An equal frame returns
  // early, so no animation is started when nothing moves.
  if (auto nav = navController()) nav->setNavigationBarHidden(!shown, true);
  if (!searchView_ || !isViewLoaded()) return;
  const gfx::Rect bounds = view()->bounds();
  const gfx::Rect frame = shown ? pageContentFrame(bounds) : bounds;
  if (searchView_->frame() == frame) return;
  auto v = searchView_;
  ui::View::animate(0.2, [v, frame] {
    v->setFrame(frame);
    v->layoutIfNeeded();
  });
}

void TBSearchViewController::bookStoreDismiss() {
  if (searchView_) searchView_->dismissKeyBoard();
}

void TBSearchViewController::showBusy(bool dim, bool overNav) {
  auto nav = navController();
  // Any running busy view is stopped first, so only one shows. With overNav and a stack it covers
  // the stack's view, else this page's view.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(std::nullopt, overNav && nav ? *nav->view() : *view(), dim, false, 0);
}

void TBSearchViewController::getHotKeys() {
  // A pending hot-word request is cancelled, so only the latest answer is read by
  // hotKeysCompleted.
  if (hotKeysRequest_) hotKeysRequest_->cancel();
  hotKeysRequest_ = VQOLHotKeysRequest::create();
  hotKeysRequest_->start(std::static_pointer_cast<TBSearchViewController>(sharedController()),
                         &TBSearchViewController::hotKeysCompleted, &TBSearchViewController::requestFailed);
  showBusy(false, false);
}

void TBSearchViewController::doSearch(const std::string& text) {
  if (searchRequest_) searchRequest_->cancel();
  // queryType_ is 10 unless set. One request asks for up to 100 results and no further page is
  // fetched.
  searchRequest_ = VQOLSearchRequest::create(text, queryType_, true);
  searchRequest_->setPSize(100);
  searchRequest_->start(std::static_pointer_cast<TBSearchViewController>(sharedController()),
                        &TBSearchViewController::searchCompleted, &TBSearchViewController::requestFailed);
}

void TBSearchViewController::keyItemsViewItemClickWithItem(KeyItemsView&, const std::string& item) {
  doSearch(item);
  showBusy(false, false);
}

void TBSearchViewController::searchBarTextDidBeginEditing(ui::SearchBar& bar) {
  setNavBarShown(false);
  // Starting to type hides the navigation bar, so the search view fills the page, then enters edit
  // mode.
  if (searchView_) searchView_->setEditMode(true);
  bar.setShowsCancelButton(true, true);
}

void TBSearchViewController::searchBarTextDidEndEditing(ui::SearchBar& bar) { bar.setShowsCancelButton(false, true); }

void TBSearchViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
  // The search button dims the screen over the navigation view; taps on hot words and suggestions
  // show an undimmed busy view instead.
  showBusy(true, true);
  doSearch(bar.text());
  bar.endEditing();
}

void TBSearchViewController::searchBarCancelButtonClicked(ui::SearchBar& bar) {
  // Cancel restores the navigation bar and leaves edit mode; the suggestion table's visibility is
  // not changed here.
  setNavBarShown(true);
  if (searchView_) searchView_->setEditMode(false);
  bar.endEditing();
}

void TBSearchViewController::searchBarTextDidChange(ui::SearchBar&, const std::string& text) {
  // Cleared text hides the suggestions without a request. Other text cancels the previous
  // suggestion request, and no busy view is shown.
  if (text.empty()) {
    if (searchView_) searchView_->showSuggestList(false);
    return;
  }
  if (suggestListRequest_) suggestListRequest_->cancel();
  suggestListRequest_ = VQOLSuggestListRequest::create(text, queryType_);
  suggestListRequest_->start(std::static_pointer_cast<TBSearchViewController>(sharedController()),
                             &TBSearchViewController::suggestListCompleted, &TBSearchViewController::requestFailed);
}

int TBSearchViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int) {
  // Any table without the hot-word tag is taken to be the suggestion table.
  return static_cast<int>(tableView.tag() == OLBookStoreSearchView::kItemTableTag ? hotKeys_.size()
                                                                                  : suggestList_.size());
}

std::shared_ptr<ui::TableViewCell> TBSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (tableView.tag() == OLBookStoreSearchView::kItemTableTag) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("itemCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "itemCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(gfx::Color::clear());
    auto label = cell->textLabel();
    // A row past the end of its list gets empty text instead of an out-of-range read.
    label->setText(row < hotKeys_.size() ? hotKeys_[row] : std::string());
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setTextColor(storeHex("1267ff"));
    label->setFont(gfx::Font::systemFont(18));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setBackgroundColor(gfx::Color::clear());
    return cell;
  }
  // dynamic_pointer_cast yields null for a reused cell of another type, which is then replaced by
  // a new TBMutiColorCell.
  auto cell = std::dynamic_pointer_cast<TBMutiColorCell>(tableView.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) cell = std::make_shared<TBMutiColorCell>(ui::TableViewCellStyle::Default, "Cell");
  cell->textLabel()->setText(row < suggestList_.size() ? suggestList_[row] : std::string());
  cell->textLabel()->setBackgroundColor(gfx::Color::clear());
  cell->paintInChain(lColorHex_);
  return cell;
}

std::optional<double> TBSearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath&) {
  // Hot-word rows are 32 high when the page is at most 568 tall, else 38. Suggestion rows are 80
  // on a pad and 44 otherwise.
  if (tableView.tag() == OLBookStoreSearchView::kItemTableTag) return view()->bounds().height() <= 568 ? 32 : 38;
  return onPad() ? 80 : 44;
}

void TBSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto& list = tableView.tag() == OLBookStoreSearchView::kItemTableTag ? hotKeys_ : suggestList_;
  const auto row = static_cast<size_t>(indexPath.row);
  // A row outside the chosen list is ignored after deselection.
  if (row >= list.size()) return;
  doSearch(list[row]);
  showBusy(false, false);
}

void TBSearchViewController::scrollViewDidScroll(ui::ScrollView&) {
  // Any scroll of either table hides the keyboard.
  if (searchView_) searchView_->dismissKeyBoard();
}

void TBSearchViewController::searchCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The books are read from the stored searchRequest_, not from the argument. An answer without
  // books only stops the busy view.
  auto books = searchRequest_->books();
  if (!books) return;
  auto list = std::make_shared<OLBookStoreBookListViewController>();
  list->setBookArray(std::move(*books));
  list->setNavTitle(storeLocalized("Search result"));
  if (auto nav = navController()) nav->pushViewController(list, true);
}

void TBSearchViewController::suggestListCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  auto words = suggestListRequest_->suggestions();
  if (!words) return;
  // A readable answer replaces the list and shows the table, even when the list is empty.
  suggestList_ = std::move(*words);
  if (searchView_) {
    searchView_->showSuggestList(true);
    searchView_->reloadSuggestList();
  }
}

void TBSearchViewController::hotKeysCompleted(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // An unreadable answer leaves the earlier hot words in place.
  auto keys = hotKeysRequest_->keywords();
  if (!keys) return;
  hotKeys_ = std::move(*keys);
  if (searchView_) searchView_->reloadKeyTable();
}

// A failure of any of the three requests only stops the busy view; the lists stay as they were.
void TBSearchViewController::requestFailed(const std::shared_ptr<JWRequest>&) { JWAnimationView::stopAnimation(); }

// ------------------------------------------------------------------------ result list

void TBSearchListViewController::viewDidLoad() {
  navigationItem().setTitleView(makePageTitleLabel(navTitle_));
  tableView_ = std::make_shared<ui::TableView>(pageContentFrame(view()->bounds()), ui::TableViewStyle::Plain);
  tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  tableView_->setBackgroundColor(UIColorManage::getTableBackColor());
  // The registered class lets the index-path dequeue return a cell, which the static cast below
  // takes to be a TBItemSummaryCell.
  tableView_->registerCellClass<TBItemSummaryCell>(TBItemSummaryCell::kReuseIdentifier);
  auto self = std::static_pointer_cast<TBSearchListViewController>(sharedController());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
  std::weak_ptr<TBSearchListViewController> weak = self;
  // The back button captures a weak pointer, so it does not keep the page alive.
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
}

void TBSearchListViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int TBSearchListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(bookArray_.size());
}

std::shared_ptr<ui::TableViewCell> TBSearchListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<TBItemSummaryCell>(
      tableView.dequeueReusableCellWithIdentifier(TBItemSummaryCell::kReuseIdentifier, indexPath));
  // at() throws for a row beyond bookArray_ instead of reading past it.
  cell->fillInChain(bookArray_.at(static_cast<size_t>(indexPath.row)), lColorHex_);
  return cell;
}

std::optional<double> TBSearchListViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&) {
  return TBItemSummaryCell::rowHeight();
}

void TBSearchListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  const auto row = static_cast<size_t>(indexPath.row);
  // The tapped book goes to tbAddBookTap: the already-on-shelf alert, the rate prompt, or the
  // addition.
  if (row < bookArray_.size()) tbAddBookTap(bookArray_[row], *this);
}
