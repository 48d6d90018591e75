/*
 * Covers the OL store's category browsing in three parts. OLBookStoreCategoryViewController
 * fetches category groups through the VQ or the ZS request, depending on bVQBookStore, and shows
 * one OLBookStoreCategoryCell per group. Each cell draws its names as a grid into a private view
 * and turns a tap into categoryClicked on its weak delegate. categoryClicked pushes an
 * OLBookStoreCategoryBookListViewController, which pages through that category's books with the
 * same two-source split and builds on the store base controller's paging, refresh and native-ad
 * handling. Grid geometry is shared: 40 points per grid line, with itemPerLine columns.
 */
#include "Drawer/Stores/OL/OLBookStoreCategoryViewController.h"

#include <cmath>

#include "Ads/XRNativeManagement.h"
#include "Drawer/Stores/OL/OLBSBookSummaryCell.h"
#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIViewRKQuartz.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Canvas.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Touch.h"

namespace {

// The drawn grid of a category cell: draws through its cell and passes touches to it.
class OLCategoryGridView : public ui::View {
 public:
  explicit OLCategoryGridView(OLBookStoreCategoryCell* cell) : cell_(cell) { setBackgroundColor(gfx::Color::white()); }
  bool drawsContent() const override { return true; }
  // The cell draws the grid from its current data on each redraw, so the cell's setNeedsDisplay is
  // what refreshes it after new data.
  void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override {
    View::draw(canvas, rect);
    if (cell_) cell_->drawGrid(canvas, bounds().size);
  }
  // What the grid shows, for readers of the screen: the title, then the names.
  std::string accessibilityText() const override {
    if (!cell_ || cell_->categoryArray().empty()) return {};
    std::string text = cell_->title();
    for (const auto& name : cell_->categoryArray()) text += " " + name;
    return text;
  }
  // touchesBegan is kept empty; only the end of a touch is acted on.
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet& touches, const ui::Event&) override {
    if (!cell_ || touches.empty()) return;
    // Only the first touch is used. Its point is in the grid's own coordinates, the same space
    // drawGrid recorded its rects in.
    cell_->touchEndedAt(touches.front()->locationInView(this));
  }
  OLBookStoreCategoryCell* cell_;  // the cell owns this view and outlives it
};

// Lines needed for the names at perLine per line, rounded up. For example, 7 names at 3 per line
// give ceil(2.33) = 3, and zero names give 0.
int64_t olCategoryGridLines(size_t names, int perLine) {
  return static_cast<int64_t>(std::ceil(static_cast<double>(names) / perLine));
}

}  // namespace

// ------------------------------------------------------------------------ cell

void OLBookStoreCategoryCell::setUpSubviews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  setClipsToBounds(true);
  grid_ = std::make_shared<OLCategoryGridView>(this);
  grid_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The grid fills contentView and follows its size through the autoresizing mask.
  grid_->setFrame(contentView()->bounds());
  contentView()->addSubview(grid_);
}

// Columns per line depend only on the current resolution value: one value gives 4 and every other
// gives 3.
int OLBookStoreCategoryCell::itemPerLine() { return UIDeviceResolutions::currentResolution() == 7 ? 4 : 3; }

double OLBookStoreCategoryCell::caculateHeight() const {
  // Lines times 40 plus 40: 7 names at 3 per line give 3*40+40 = 160. The table's row height uses
  // 55 in place of 40 for the same lines.
  return static_cast<double>(olCategoryGridLines(categoryArray_.size(), itemPerLine())) * 40 + 40;
}

void OLBookStoreCategoryCell::reset() {
  title_.clear();
  categoryArray_.clear();
  itemRectArray_.clear();
}

void OLBookStoreCategoryCell::requestLayoutWithCategorys(const std::vector<std::string>& names, const gfx::Color&,
                                                         const gfx::Color&, const gfx::Color&,
                                                         const std::string& title) {
  if (!grid_) setUpSubviews();
  // Clearing first means a reused cell never keeps the previous row's names or tap rects.
  reset();
  titleColor_ = gfx::Color::gray();
  fontColor_ = gfx::Color::gray();
  detailColor_ = storeHex("e6e6e6");
  title_ = title;
  categoryArray_ = names;
  // The frame is reset to the current contentView bounds, so the redraw uses the row height just
  // given.
  grid_->setFrame(contentView()->bounds());
  grid_->setNeedsDisplay();
}

void OLBookStoreCategoryCell::drawGrid(gfx::Canvas& canvas, const gfx::Size& size) {
  // Tap rects are rebuilt on every draw, so they match what was last drawn. An empty list leaves
  // none, and taps then do nothing.
  itemRectArray_.clear();
  if (categoryArray_.empty()) return;
  const double w = size.width, h = size.height;
  const int k = itemPerLine();
  canvas.setFillColor(gfx::Color::white());
  canvas.setStrokeColor(detailColor_);
  canvas.setLineWidth(1);
  // The outer box is inset 15 on each side and 10 at the top, and ends at h-5. The line at y=50
  // closes the title band.
  UIViewRKQuartz::drawRectangle(canvas, {15, 10, w - 30, h - 15});
  UIViewRKQuartz::drawLineFrom(canvas, {15, 50}, {w - 15, 50});
  canvas.setFillColor(fontColor_);
  canvas.drawText(title_, gfx::Point{30, 18}, gfx::Font::systemFont(20));
  // With w=320 and k=3, each column is (320-30)/3 ≈ 96.67 points wide.
  const double column = (w - 30) / k;
  gfx::TextStyle centred;
  centred.alignment = gfx::TextAlignment::Center;
  centred.lineBreakMode = gfx::LineBreakMode::CharWrap;
  for (size_t i = 0; i < categoryArray_.size(); ++i) {
    const int c = static_cast<int>(i % static_cast<size_t>(k));
    const int r = static_cast<int>(i / static_cast<size_t>(k));
    const gfx::Rect rect{15 + c * column, 50 + 40.0 * r + 9, column, 22};
    canvas.setFillColor(fontColor_);
    canvas.drawText(categoryArray_[i], rect, gfx::Font::systemFont(18), centred);
    canvas.setStrokeColor(detailColor_);
    // Every column but the last draws its right divider. The last column draws the rule under its
    // line instead, so a line's bottom rule comes from its last column.
    if (c != k - 1)
      UIViewRKQuartz::drawLineFrom(canvas, {rect.maxX(), 50 + 40.0 * r}, {rect.maxX(), 50 + 40.0 * (r + 1)});
    else
      UIViewRKQuartz::drawLineFrom(canvas, {15, 50 + 40.0 * (r + 1)}, {w - 15, 50 + 40.0 * (r + 1)});
    // Rects are pushed in name order, so itemRectArray_[i] belongs to categoryArray_[i].
    itemRectArray_.push_back(rect);
  }
}

void OLBookStoreCategoryCell::touchEndedAt(const gfx::Point& point) {
  // The loop is bounded by both arrays in case the names changed since the last draw. The first
  // rect containing the point wins.
  for (size_t i = 0; i < itemRectArray_.size() && i < categoryArray_.size(); ++i) {
    if (!ToolUtility::pointInRect(point, itemRectArray_[i])) continue;
    // The delegate is weak; a tap after it is gone is ignored.
    if (auto d = delegate_.lock()) d->categoryClicked(categoryArray_[i]);
    return;
  }
}

// ------------------------------------------------------------------------ categories

OLBookStoreCategoryViewController::OLBookStoreCategoryViewController() {
  const char* triples[4][3] = {{"f8c286", "f7d8b3", "b37243"},
                               {"c1e4f9", "d7ebf8", "42808d"},
                               {"f5c0f8", "f5d5f7", "a04fa5"},
                               {"d3ef95", "e1f2bc", "6b8f2a"}};
  // One colour triple per row in turn; tableViewCellForRowAtIndexPath picks palette_[row % 4].
  for (auto& t : triples) palette_.push_back({storeHex(t[0]), storeHex(t[1]), storeHex(t[2])});
}

OLBookStoreCategoryViewController::~OLBookStoreCategoryViewController() {
  if (categoryRequest_) categoryRequest_->cancel();
  if (vqCategoryRequest_) vqCategoryRequest_->cancel();
}

// A nav_ that is still alive takes precedence. Otherwise the controller's own navigation
// controller is used, and callers check it for null.
std::shared_ptr<ui::NavigationController> OLBookStoreCategoryViewController::navController() const {
  if (auto nav = nav_.lock()) return nav;
  return const_cast<OLBookStoreCategoryViewController*>(this)->navigationController();
}

void OLBookStoreCategoryViewController::viewDidLoad() {
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  const gfx::Rect screen = ToolUtility::viewBoundRect();
  // The table starts kPageTopBars down and is 113 points shorter than the screen.
  tableView_ = std::make_shared<ui::TableView>(gfx::Rect{0, kPageTopBars, screen.width(), screen.height() - 113},
                                               ui::TableViewStyle::Plain);
  tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  tableView_->setBackgroundColor(UIColorManage::getTableBackColor());
  tableView_->registerCellClass<OLBookStoreCategoryCell>(OLBookStoreCategoryCell::kReuseIdentifier);
  auto self = std::static_pointer_cast<OLBookStoreCategoryViewController>(sharedController());
  tableView_->setDataSource(self);
  tableView_->setDelegate(self);
  view()->addSubview(tableView_);
  requestCategory();
}

bool OLBookStoreCategoryViewController::storeIsEmpty() const {
  return ToolUtility::bVQBookStore() ? vqCategoryArray_.empty() : categoryDic_.empty();
}

void OLBookStoreCategoryViewController::viewWillAppear(bool) {
  // Reappearing fetches again only when the current source has no data and no request is running,
  // for example after viewWillDisappear cancelled one.
  if (storeIsEmpty() && !categoryRequest_ && !vqCategoryRequest_) requestCategory();
}

void OLBookStoreCategoryViewController::viewWillDisappear(bool) {
  if (categoryRequest_) categoryRequest_->cancel();
  if (vqCategoryRequest_) vqCategoryRequest_->cancel();
  // Resetting the pointers after cancelling is what lets viewWillAppear start a fresh fetch later.
  categoryRequest_.reset();
  vqCategoryRequest_.reset();
  JWAnimationView::stopAnimation();
}

void OLBookStoreCategoryViewController::requestCategory() {
  // Any spinner already showing is stopped before a new one starts.
  JWAnimationView::stopAnimation();
  JWAnimationView::animationWithMessage(std::nullopt, *view(), false, false, 0);
  auto self = std::static_pointer_cast<OLBookStoreCategoryViewController>(sharedController());
  if (ToolUtility::bVQBookStore()) {
    if (vqCategoryRequest_) vqCategoryRequest_->cancel();
    vqCategoryRequest_ = VQOLCategoryRequest::create(0);
    vqCategoryRequest_->start(self, &OLBookStoreCategoryViewController::vqCategoryCompleted,
                              &OLBookStoreCategoryViewController::vqCategoryFailed);
  } else {
    if (categoryRequest_) categoryRequest_->cancel();
    // The ZS groups are cleared up front, so a reload before the answer shows no rows. The VQ list
    // is left as it was.
    categoryDic_.clear();
    categoryRequest_ = ZSCategoryRequest::create();
    // The ETag is prepared before start, and rememberAnswer runs only after a usable answer has
    // been shown.
    categoryRequest_->prepareETag();
    categoryRequest_->start(self, &OLBookStoreCategoryViewController::categoryCompleted,
                            &OLBookStoreCategoryViewController::categoryFailed);
  }
}

void OLBookStoreCategoryViewController::categoryCompleted(const std::shared_ptr<JWRequest>&) {
  // Moving the request out of the member marks the fetch as finished for viewWillAppear, while the
  // local zs keeps it alive for the rest of this callback.
  auto zs = std::move(categoryRequest_);
  JWAnimationView::stopAnimation();
  auto groups = zs->genderGroups();
  // An answer without gender groups leaves the data as it was and the table not reloaded.
  if (!groups) return;
  categoryDic_ = std::move(*groups);
  tableView_->reloadData();
  zs->rememberAnswer();
}

void OLBookStoreCategoryViewController::vqCategoryCompleted(const std::shared_ptr<JWRequest>&) {
  // Same hand-off as the ZS path: the member empties and the local vq keeps the request alive.
  auto vq = std::move(vqCategoryRequest_);
  JWAnimationView::stopAnimation();
  auto groups = vq->groups();
  if (!groups) return;
  vqCategoryArray_ = std::move(*groups);
  tableView_->reloadData();
}

void OLBookStoreCategoryViewController::categoryFailed(const std::shared_ptr<JWRequest>& request) {
  categoryRequest_.reset();
  requestFailed(request);
}

void OLBookStoreCategoryViewController::vqCategoryFailed(const std::shared_ptr<JWRequest>& request) {
  vqCategoryRequest_.reset();
  requestFailed(request);
}

void OLBookStoreCategoryViewController::requestFailed(const std::shared_ptr<JWRequest>&) {
  JWAnimationView::stopAnimation();
  // The reload after a failure shows whatever the current source still holds.
  tableView_->reloadData();
}

int OLBookStoreCategoryViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // In ZS mode the row count is the number of gender groups received.
  return static_cast<int>(ToolUtility::bVQBookStore() ? vqCategoryArray_.size() : categoryDic_.size());
}

std::pair<std::vector<std::string>, std::string> OLBookStoreCategoryViewController::rowContent(int row) const {
  std::vector<std::string> names;
  if (ToolUtility::bVQBookStore()) {
    // In VQ mode the row indexes vqCategoryArray_ directly; an out-of-range row gives no names and
    // an empty title.
    if (row < 0 || static_cast<size_t>(row) >= vqCategoryArray_.size()) return {};
    const auto& group = vqCategoryArray_[static_cast<size_t>(row)];
    return {group.subcategories, group.name};
  }
  // In ZS mode row 0 reads the male group and every other row the female group, whatever order
  // categoryDic_ holds. If a gender appears twice, the later group wins; a missing gender gives no
  // names.
  const char* gender = row == 0 ? "male" : "female";
  for (const auto& group : categoryDic_)
    if (group.gender == gender) names = group.names;
  return {names, row == 0 ? "男频小说" : "女频小说"};
}

std::shared_ptr<ui::TableViewCell> OLBookStoreCategoryViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<OLBookStoreCategoryCell>(
      tableView.dequeueReusableCellWithIdentifier(OLBookStoreCategoryCell::kReuseIdentifier, indexPath));
  // The delegate is set on every dequeue, so a reused cell always reports to this controller.
  cell->setDelegate(std::static_pointer_cast<OLBookStoreCategoryViewController>(sharedController()));
  auto [names, title] = rowContent(indexPath.row);
  // Rows cycle through the palette; row 5 uses palette_[1].
  const auto& colours = palette_[static_cast<size_t>(indexPath.row) % palette_.size()];
  cell->requestLayoutWithCategorys(names, colours[0], colours[1], colours[2], title);
  return cell;
}

std::optional<double> OLBookStoreCategoryViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
  const size_t n = rowContent(indexPath.row).first.size();
  // Grid lines times 40 plus 55. For example, 10 names at 4 per line give 3 lines and 175 points;
  // at 3 per line they give 4 lines and 215.
  return static_cast<double>(olCategoryGridLines(n, OLBookStoreCategoryCell::itemPerLine())) * 40 + 55;
}

void OLBookStoreCategoryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
  // A row tap only clears the selection; category taps reach categoryClicked through the cell's
  // grid.
  tableView.deselectRowAtIndexPath(indexPath, true);
}

void OLBookStoreCategoryViewController::categoryClicked(const std::string& name) {
  auto list = std::make_shared<OLBookStoreCategoryBookListViewController>(name);
  list->setNavTitle(name);
  if (auto nav = navController()) nav->pushViewController(list, true);
}

void OLBookStoreCategoryViewController::showSearchResult(const std::vector<std::shared_ptr<ZSBook>>& books) {
  // An empty result shows an alert and pushes no list.
  if (books.empty()) {
    std::make_shared<ui::AlertView>("Pelmaro", storeLocalized("No Resoult"), storeLocalized("OK"),
                                    std::vector<std::string>{})
        ->show();
    return;
  }
  auto list = std::make_shared<OLBookStoreBookListViewController>();
  list->setBookArray(books);
  list->setNavTitle(storeLocalized("Search result"));
  if (auto nav = navController()) nav->pushViewController(list, true);
}

// ------------------------------------------------------------------------ category books

OLBookStoreCategoryBookListViewController::OLBookStoreCategoryBookListViewController(std::string category)
    : category_(std::move(category)) {
  // Native-ad support is switched on in the constructor, before the base's viewDidLoad runs.
  setBSupportNativeAd(true);
}

OLBookStoreCategoryBookListViewController::~OLBookStoreCategoryBookListViewController() {
  if (categoryRequest_) categoryRequest_->cancel();
  if (vqSearchRequest_) vqSearchRequest_->cancel();
}

void OLBookStoreCategoryBookListViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  if (auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(view())) v->setTopInset(kPageTopBars);
  if (auto t = tableView()) t->registerCellClass<OLBSBookSummaryCell>(OLBSBookSummaryCell::kReuseIdentifier);
  std::weak_ptr<OLBookStoreCategoryBookListViewController> weak =
      std::static_pointer_cast<OLBookStoreCategoryBookListViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
  setControllerTitle(navTitle_);
}

void OLBookStoreCategoryBookListViewController::viewWillDisappear(bool animated) {
  XRBookStoreBaseViewController::viewWillDisappear(animated);
  if (categoryRequest_) categoryRequest_->cancel();
  if (vqSearchRequest_) vqSearchRequest_->cancel();
  categoryRequest_.reset();
  vqSearchRequest_.reset();
  // The loading flag is cleared together with the cancelled requests.
  isLoadingmore_ = false;
}

void OLBookStoreCategoryBookListViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int64_t OLBookStoreCategoryBookListViewController::zsStartIndex(size_t listed) {
  const auto n = static_cast<int64_t>(listed);
  // The ZS start offset is the listed count, minus one when that count is over 10 and one past a
  // multiple of 50. For example, 51 listed start at 50, 101 at 100, and 30 at 30.
  return n > 10 && n % 50 == 1 ? n - 1 : n;
}

void OLBookStoreCategoryBookListViewController::loadmoreData() {
  auto self = std::static_pointer_cast<OLBookStoreCategoryBookListViewController>(sharedController());
  if (ToolUtility::bVQBookStore()) {
    if (vqSearchRequest_) vqSearchRequest_->cancel();
    vqSearchRequest_ = VQOLSearchRequest::create(category_, 0);
    // The page moves on only when it arrived, so a retry asks for this page again.
    vqSearchRequest_->setPage(pageIndex_);
    vqSearchRequest_->start(self, &OLBookStoreCategoryBookListViewController::vqSearchCompleted,
                            &OLBookStoreCategoryBookListViewController::requestFailed);
  } else {
    if (categoryRequest_) categoryRequest_->cancel();
    categoryRequest_ = ZSBookCategoryRequest::create(category_, zsStartIndex(dataArray().size()));
    // If no ZS request could be made, loading ends at once.
    if (!categoryRequest_) return endLoading();
    categoryRequest_->start(self, &OLBookStoreCategoryBookListViewController::categoryCompleted,
                            &OLBookStoreCategoryBookListViewController::requestFailed);
  }
}

void OLBookStoreCategoryBookListViewController::refreshData() {
  dataArray().clear();
  // Refresh restarts VQ paging at page 1 and, with the list emptied, the ZS offset at 0.
  pageIndex_ = 1;
  setIsEnd(false);
  loadmoreData();
}

void OLBookStoreCategoryBookListViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  // Only a request that was not cancelled is retried.
  if (request && !request->cancelled()) loadmoreData();
}

void OLBookStoreCategoryBookListViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void OLBookStoreCategoryBookListViewController::endLoading() {
  // The list is marked ended only when it is empty, so a failure after some pages leaves further
  // loading possible.
  if (dataArray().empty()) setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void OLBookStoreCategoryBookListViewController::vqSearchCompleted(const std::shared_ptr<JWRequest>& request) {
  listAnswered(request, true);
}

void OLBookStoreCategoryBookListViewController::categoryCompleted(const std::shared_ptr<JWRequest>& request) {
  listAnswered(request, false);
}

void OLBookStoreCategoryBookListViewController::listAnswered(const std::shared_ptr<JWRequest>& request, bool maker) {
  // With no answered object, loading ends without touching the list or the page index.
  if (!request->answeredObject()) return endLoading();
  if (maker) {
    auto books = vqSearchRequest_->books();
    const bool rows = books && !books->empty();
    // VQ paging ends when there is no next page or the page came back empty, and the page index
    // advances for every answered page.
    setIsEnd(!vqSearchRequest_->hasNext() || !rows);
    if (rows)
      for (auto& book : *books) dataArray().push_back(std::move(book));
    ++pageIndex_;
  } else if (auto books = categoryRequest_->books()) {
    for (auto& book : *books) dataArray().push_back(std::move(book));
  }
  // The native ad is offered after every batch.
  addNativeAdToDataArray();
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

std::shared_ptr<ui::TableViewCell> OLBookStoreCategoryBookListViewController::createCellForTableView(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // at() checks the row against dataArray().
  const auto& book = *dataArray().at(static_cast<size_t>(indexPath.row));
  auto cell = std::static_pointer_cast<OLBSBookSummaryCell>(
      tableView.dequeueReusableCellWithIdentifier(OLBSBookSummaryCell::kReuseIdentifier, indexPath));
  // The ad flag is never copied here, so category rows never show the cell's ad mark. Ad rows are
  // still recognised by bAd when selected.
  cell->setVqBook(OLBSBookSummaryCell::viewRecord(book, book.getBookCoverURL(), false));
  return cell;
}

void OLBookStoreCategoryBookListViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  const auto& book = dataArray().at(static_cast<size_t>(indexPath.row));
  // Ad rows report the click to the ad manager and open no book page.
  if (book->bAd()) {
    XRNativeManagement::shareManager().nativeadClicked();
    return;
  }
  olPushBookPage(navigationController(), *book);
}
