/*
 * Builds the store's categories page. HZVBookStoreCategoryCell draws up to three name buttons per
 * row. HVZBookStoreCategorysView holds a plain table with that cell and the rankings cell
 * registered. HVZBookStoreCategorysVC feeds the table from dataArr_: loading the view makes the
 * controller the table's delegate and data source, and viewDidLoad starts the category request,
 * whose success appends to dataArr_ and reloads the table. Row 0 of each section is the category's
 * name, drawn by HZVBookStoreRanksCell, and each later row takes the next three sub-category
 * names. A tapped name reaches the controller through the cell's delegate and pushes a book list.
 */
#include "Store/HVZBookStoreCategorysVC.h"

#include "Store/HVZBookStoreRanksVC.h"
#include "Store/HVZSectionListVC.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

// ------------------------------------------------------------------------ cell

void HZVBookStoreCategoryCell::setUpSubviews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  const double W = mainScreenWidth();
  // w is a third of the width left after 31 points of padding and lines. The side buttons get w +
  // 15, the centre one w, and two 0.5-wide lines sit between them, so the row adds up to 3w + 31 =
  // W. With W = 375, w ≈ 114.67 and the buttons start at x = 0, 130.17 and 245.33.
  const double w = (W - 31) / 3;
  auto content = contentView();
  // The button actions hold the cell only weakly, so a cell is not kept alive by its own buttons,
  // and a tap after the cell is gone does nothing.
  std::weak_ptr<HZVBookStoreCategoryCell> weak = std::static_pointer_cast<HZVBookStoreCategoryCell>(shared());
  auto makeButton = [&](const gfx::Rect& frame) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitleFont(gfx::Font::systemFont(15));
    b->setTitleColor(storeHex("959595"));
    b->setBackgroundImage(UIImageEx::imageNamed("hzv_category_btn_disable"), ui::ControlStateHighlighted);
    b->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& sender, const ui::Event*) {
      if (auto s = weak.lock()) s->categoryBtnAction(static_cast<ui::Button&>(sender));
    });
    content->addSubview(b);
    return b;
  };
  auto makeLine = [&](const gfx::Rect& frame) {
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(storeHex("e1e1e1"));
    content->addSubview(line);
    return line;
  };
  // The buttons are 53.5 high and the bottom line adds 0.5, which matches the 54 the controller
  // returns for name rows.
  leftBtn_ = makeButton({0, 0, w + 15, 53.5});
  leftLineView_ = makeLine({w + 15, 0, 0.5, 53.5});
  centerBtn_ = makeButton({w + 15.5, 0, w, 53.5});
  rightLineView_ = makeLine({2 * w + 15.5, 0, 0.5, 53.5});
  rightBtn_ = makeButton({2 * w + 16, 0, w + 15, 53.5});
  bottomLineView_ = makeLine({0, 53.5, W, 0.5});
}

void HZVBookStoreCategoryCell::configCategoryTitles(const std::vector<std::string>& titles) {
  titleArr_ = titles;
  // Cells are reused, so the centre and right buttons are hidden first and shown again only when
  // the new list reaches them. An empty list gives the left button an empty title, and
  // categoryBtnClick ignores that title.
  leftBtn_->setTitle(titles.empty() ? std::string() : titles[0]);
  centerBtn_->setHidden(true);
  rightBtn_->setHidden(true);
  if (titles.size() >= 2) {
    centerBtn_->setTitle(titles[1]);
    centerBtn_->setHidden(false);
  }
  if (titles.size() >= 3) {
    rightBtn_->setTitle(titles[2]);
    rightBtn_->setHidden(false);
  }
}

// The name sent is the button's normal-state title, which is the text last set by
// configCategoryTitles. With no live delegate the tap does nothing.
void HZVBookStoreCategoryCell::categoryBtnAction(ui::Button& button) {
  if (auto d = delegate_.lock()) d->categoryBtnClick(button.titleForState(ui::ControlStateNormal));
}

// ------------------------------------------------------------------------ view

std::shared_ptr<HVZBookStoreCategorysView> HVZBookStoreCategorysView::create(const gfx::Rect& frame) {
  std::shared_ptr<HVZBookStoreCategorysView> view(new HVZBookStoreCategorysView(frame));
  // The table's height is the screen height less 64 + 49 + 30 = 143 points, not the frame passed
  // in; that frame only sizes the outer view.
  view->table_ = std::make_shared<ui::TableView>(gfx::Rect(0, 0, mainScreenWidth(), mainScreenHeight() - 64 - 49 - 30),
                                                 ui::TableViewStyle::Plain);
  view->table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  view->table_->setTableFooterView(std::make_shared<ui::View>());
  // Both identifiers must be registered here: cellForRow dequeues the title cell for row 0 and the
  // name cell for every other row, and casts each to its class.
  view->table_->registerCellClass<HZVBookStoreCategoryCell>(kCategoryCellIdentifier);
  view->table_->registerCellClass<HZVBookStoreRanksCell>(kTitleCellIdentifier);
  view->addSubview(view->table_);
  return view;
}

// ------------------------------------------------------------------------ page

HVZBookStoreCategorysVC::~HVZBookStoreCategorysVC() {
  // Cancels the category request if one was started and is still held.
  if (vqCategoryRequest_) vqCategoryRequest_->cancel();
}

std::shared_ptr<HVZBookStoreCategorysView> HVZBookStoreCategorysVC::categorysView() {
  return std::dynamic_pointer_cast<HVZBookStoreCategorysView>(view());
}

int HVZBookStoreCategorysVC::calculateRowNum(const std::vector<std::string>& category) {
  if (category.empty()) return 0;
  // Gives 1 title row plus ceil((n − 1) / 3) name rows, written as (n − 1 + 2) / 3 in integer
  // division. For example, n = 1 gives 1 row, n = 4 gives 2, and n = 5 gives 3.
  return 1 + static_cast<int>((category.size() - 1 + 2) / 3);
}

void HVZBookStoreCategorysVC::loadView() {
  // The base call makes the default view only so that its bounds can size the categories view that
  // replaces it.
  ui::ViewController::loadView();
  auto v = HVZBookStoreCategorysView::create(view()->bounds());
  setView(v);
  v->setDelegate(std::static_pointer_cast<HVZBookStoreCategorysVC>(sharedController()));
}

void HVZBookStoreCategorysVC::viewDidLoad() {
  dataArr_.clear();
  requestCategory();
}

void HVZBookStoreCategorysVC::viewWillAppear(bool) {
  // While no categories are held, for example after a failed request, the page asks again each
  // time it is about to be shown.
  if (dataArr_.empty()) requestCategory();
}

void HVZBookStoreCategorysVC::requestCategory() {
  // The previous request is cancelled and replaced, so only the newest request's result is read
  // through vqCategoryRequest_.
  if (vqCategoryRequest_) vqCategoryRequest_->cancel();
  vqCategoryRequest_ = VQOLCategoryRequest::create(0);
  vqCategoryRequest_->start(std::static_pointer_cast<HVZBookStoreCategorysVC>(sharedController()),
                            &HVZBookStoreCategorysVC::requestCompleted, &HVZBookStoreCategorysVC::requestFailed);
}

void HVZBookStoreCategorysVC::requestCompleted(const std::shared_ptr<JWRequest>&) {
  // The result is appended rather than swapped in, and each category is moved out of it. With no
  // result, the table is still reloaded with what it already had.
  if (auto categories = vqCategoryRequest_->categories()) {
    for (auto& category : *categories) dataArr_.push_back(std::move(category));
  }
  if (auto v = categorysView()) v->reloadData();
}

void HVZBookStoreCategorysVC::requestFailed(const std::shared_ptr<JWRequest>&) {
  // On failure only an alert is shown. dataArr_ stays as it was, so the next viewWillAppear
  // retries while it is empty.
  auto alert = std::make_shared<ui::AlertView>("Pelmaro", "获取分类失败，请检查网络设置",
                                               base::Bundle::localizedString("OK"), std::vector<std::string>{});
  alert->show();
}

int HVZBookStoreCategorysVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(dataArr_.size()); }

int HVZBookStoreCategorysVC::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= dataArr_.size()) return 0;
  return calculateRowNum(dataArr_[static_cast<size_t>(section)]);
}

std::shared_ptr<ui::TableViewCell> HVZBookStoreCategorysVC::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  // The section indexes dataArr_ directly, and row 0 reads category[0], the category's own name.
  // Empty arrays get no rows from calculateRowNum, so only non-empty ones reach this point.
  const auto& category = dataArr_[static_cast<size_t>(indexPath.section)];
  if (indexPath.row == 0) {
    auto cell = std::dynamic_pointer_cast<HZVBookStoreRanksCell>(
        tableView.dequeueReusableCellWithIdentifier(HVZBookStoreCategorysView::kTitleCellIdentifier, indexPath));
    cell->configTitle(category[0], indexPath);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
  }
  auto cell = std::dynamic_pointer_cast<HZVBookStoreCategoryCell>(
      tableView.dequeueReusableCellWithIdentifier(HVZBookStoreCategorysView::kCategoryCellIdentifier, indexPath));
  cell->setDelegate(std::static_pointer_cast<HVZBookStoreCategorysVC>(sharedController()));
  std::vector<std::string> names;
  // Row r takes indexes 3r − 2 through 3r and skips any past the end. With 5 entries, row 1 gets
  // indexes 1–3 and row 2 gets only index 4, so row 2 shows just its left button.
  for (size_t p = 3 * static_cast<size_t>(indexPath.row) - 2; p <= 3 * static_cast<size_t>(indexPath.row); ++p)
    if (p < category.size()) names.push_back(category[p]);
  cell->configCategoryTitles(names);
  return cell;
}

std::optional<double> HVZBookStoreCategorysVC::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                const ui::IndexPath& indexPath) {
  // Title rows are 49.5 high, which is the rankings cell's 49 plus its 0.5 line.
  return indexPath.row == 0 ? 49.5 : 54.0;
}

void HVZBookStoreCategorysVC::categoryBtnClick(const std::string& name) {
  if (name.empty()) return;
  auto list = HVZSectionListVC::initWithCategory(name);
  list->setNavTitle(name);
  // The list is pushed only while the navigation controller set through setNavController is still
  // alive; otherwise the tap does nothing.
  if (auto nav = nav_.lock()) nav->pushViewController(list, true);
}
