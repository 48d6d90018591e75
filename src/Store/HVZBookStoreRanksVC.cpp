/*
 * Builds the store's rankings page. HZVBookStoreRanksCell draws one row: an icon, a title, a
 * bottom line and, on the fold row, a show/hide button. HVZBookStoreRanksView holds a grouped
 * table with a pull-to-refresh header above its content. HVZBookStoreRanksVC loads the gender rank
 * groups, turns each into an HZVBookStoreRanksModel and serves them to the table. loadData runs
 * from viewDidLoad, from viewWillAppear while no groups are held, and half a second after a
 * pull-to-refresh; both request outcomes call endLoading. The fold button flips the group's bOpen
 * and asks the controller to reload, which changes that section's row count.
 */
#include "Store/HVZBookStoreRanksVC.h"

#include <cstdio>

#include "Store/HVZSectionListVC.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/RunLoop.h"
#include "gfx/Font.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"

// ------------------------------------------------------------------------ cell

void HZVBookStoreRanksCell::setUpSubviews() {
  const double w = mainScreenWidth();
  auto content = contentView();
  // The 15-point icon is centred on y = 24.5, half the 49-point row; the 22-point fold arrow below
  // is centred the same way.
  iconImgView_ = std::make_shared<ui::ImageView>(gfx::Rect(15, 24.5 - 7.5, 15, 15));
  content->addSubview(iconImgView_);
  titleLabel_ = std::make_shared<ui::Label>(gfx::Rect(43, 0, 240, 49));
  titleLabel_->setFont(gfx::Font::systemFont(15));
  content->addSubview(titleLabel_);
  showIconImg_ = std::make_shared<ui::ImageView>(gfx::Rect(w - 37, 24.5 - 11, 22, 22));
  content->addSubview(showIconImg_);
  // The show button is an 80-point tap area over the right edge, wider than the arrow image
  // beneath it. Its action holds the cell only weakly.
  showBtn_ = std::make_shared<ui::Button>(gfx::Rect(w - 80, 0, 80, 49));
  std::weak_ptr<HZVBookStoreRanksCell> weak = std::static_pointer_cast<HZVBookStoreRanksCell>(shared());
  showBtn_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto s = weak.lock()) s->showBtnAction();
  });
  content->addSubview(showBtn_);
  // The line sits at y = 49, inside the 49.5-high rows, and starts 15 points in; configModel moves
  // it to x = 0 for row 0.
  bottomLineView_ = std::make_shared<ui::View>(gfx::Rect(15, 49, w, 0.5));
  bottomLineView_->setBackgroundColor(storeHex("e1e1e1"));
  content->addSubview(bottomLineView_);
}

void HZVBookStoreRanksCell::configModel(const std::shared_ptr<HZVBookStoreRanksModel>& model,
                                        const ui::IndexPath& indexPath) {
  // A reused cell may carry any earlier state, so colour, line and fold button are reset first. A
  // missing model or an out-of-range row stops here with those defaults.
  model_ = model;
  const double w = mainScreenWidth();
  const int row = indexPath.row;
  titleLabel_->setTextColor(storeHex("959595"));
  bottomLineView_->setHidden(false);
  bottomLineView_->setFrame({15, 49, w, 0.5});
  showBtn_->setHidden(true);
  showIconImg_->setHidden(true);
  if (!model || row < 0 || static_cast<size_t>(row) >= model->ranksArr.size()) return;
  titleLabel_->setText(model->ranksArr[static_cast<size_t>(row)]->title());
  // Rows 1 to 5 take numbered icons; for example, row 3 loads "hzv_ranks_icon_03". Later rows
  // share a default icon, and row 0 takes its section's group icon just below.
  if (row >= 1 && row <= 5) {
    char name[32];
    std::snprintf(name, sizeof name, "hzv_ranks_icon_%02d", row);
    iconImgView_->setImage(UIImageEx::imageNamed(name));
  } else if (row > 5) {
    iconImgView_->setImage(UIImageEx::imageNamed("hzv_ranks_icon_default"));
  }
  if (row == 0) {
    titleLabel_->setTextColor(storeHex("707070"));
    iconImgView_->setImage(UIImageEx::imageNamed(indexPath.section == 0 ? "hzv_boyRanks_icon" : "hzv_girlRanks_icon"));
    bottomLineView_->setFrame({0, 49, w, 0.5});
  }
  // Row 5 of a folding group is the "more" row. It shows the arrow for the group's state and,
  // while folded, hides its line, because it is then the last row shown.
  if (row == 5 && model->folds()) {
    showBtn_->setHidden(false);
    showIconImg_->setHidden(false);
    showIconImg_->setImage(
        UIImageEx::imageNamed(model->bOpen ? "hzv_ranks_show_icon_open" : "hzv_ranks_show_icon_close"));
    if (!model->bOpen) bottomLineView_->setHidden(true);
  }
  if (static_cast<size_t>(row) + 1 == model->ranksArr.size()) bottomLineView_->setHidden(true);
}

void HZVBookStoreRanksCell::configTitle(const std::string& title, const ui::IndexPath& indexPath) {
  titleLabel_->setTextColor(storeHex("707070"));
  titleLabel_->setText(title);
  showBtn_->setHidden(true);
  showIconImg_->setHidden(true);
  bottomLineView_->setHidden(false);
  // Section 0 takes the boy icon, section 1 the girl icon, and every other section a third icon.
  const char* icon = indexPath.section == 0   ? "hzv_boyRanks_icon"
                     : indexPath.section == 1 ? "hzv_girlRanks_icon"
                                              : "hzv_otherRanks_icon";
  iconImgView_->setImage(UIImageEx::imageNamed(icon));
}

void HZVBookStoreRanksCell::showBtnAction() {
  auto d = delegate_.lock();
  if (!d || !model_) return;
  // bOpen lives in the shared model rather than in the cell, so it survives reuse. The
  // controller's reload then reads it for the row count.
  model_->bOpen = !model_->bOpen;
  d->showRanksList();
}

// ------------------------------------------------------------------------ view

std::shared_ptr<HVZBookStoreRanksView> HVZBookStoreRanksView::create(const gfx::Rect& frame) {
  std::shared_ptr<HVZBookStoreRanksView> view(new HVZBookStoreRanksView(frame));
  const double w = mainScreenWidth();
  // As on the categories page, the table is the screen height less a fixed 143 points.
  view->table_ = std::make_shared<ui::TableView>(gfx::Rect(0, 0, w, mainScreenHeight() - 49 - 64 - 30),
                                                 ui::TableViewStyle::Grouped);
  view->table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  view->table_->registerCellClass<HZVBookStoreRanksCell>(kCellIdentifier);
  view->addSubview(view->table_);
  const gfx::Size size = view->table_->bounds().size;
  // The refresh header is as large as the table and sits just above its content at y = −height, so
  // it is seen only when the table is pulled down past its top.
  view->reloadView_ = RefreshTableHeaderView::create({0, -size.height, size.width, size.height});
  view->table_->addSubview(view->reloadView_);
  return view;
}

// ------------------------------------------------------------------------ page

HVZBookStoreRanksVC::~HVZBookStoreRanksVC() {
  // Cancels the delayed loadData that a pull-to-refresh queued with this as its key, then any
  // running request.
  base::RunLoop::main().cancelPerforms(this);
  if (vqRankListRequest_) vqRankListRequest_->cancel();
}

std::shared_ptr<HVZBookStoreRanksView> HVZBookStoreRanksVC::ranksView() {
  return std::dynamic_pointer_cast<HVZBookStoreRanksView>(view());
}

int HVZBookStoreRanksVC::getRankType(const ZSRank& rank) {
  // Substrings are checked in order. A title holding "追书" together with both "完" and "热" is type
  // 3, because "完" is checked first.
  const std::string& t = rank.title();
  auto has = [&](const char* s) { return t.find(s) != std::string::npos; };
  if (has("追书")) {
    if (has("完")) return 3;
    if (has("热")) return 1;
    return 4;
  }
  return has("留存率") ? 2 : 0;
}

void HVZBookStoreRanksVC::loadView() {
  ui::ViewController::loadView();
  auto v = HVZBookStoreRanksView::create(view()->bounds());
  setView(v);
  v->setDelegate(std::static_pointer_cast<HVZBookStoreRanksVC>(sharedController()));
}

void HVZBookStoreRanksVC::viewDidLoad() {
  // Any old groups are dropped before the first load.
  dataArr_.clear();
  loadData();
}

void HVZBookStoreRanksVC::viewWillAppear(bool) {
  if (dataArr_.empty()) loadData();
}

void HVZBookStoreRanksVC::loadData() {
  // The previous request is cancelled before it is replaced, so only the newest one's groups are
  // read.
  if (vqRankListRequest_) vqRankListRequest_->cancel();
  vqRankListRequest_ = VQOLZSRankGenderRequest::create();
  vqRankListRequest_->start(std::static_pointer_cast<HVZBookStoreRanksVC>(sharedController()),
                            &HVZBookStoreRanksVC::requestCompleted, &HVZBookStoreRanksVC::requestFailed);
}

void HVZBookStoreRanksVC::showRanksList() {
  if (auto v = ranksView()) v->reloadData();
}

// Called on every request outcome, so the pull-down header stops spinning even when the load fails
// or returns nothing.
void HVZBookStoreRanksVC::endLoading() {
  reloading_ = false;
  if (auto v = ranksView()) v->finishRefreshTableViewData();
}

void HVZBookStoreRanksVC::requestCompleted(const std::shared_ptr<JWRequest>&) {
  auto rankGroups = vqRankListRequest_->rankGroups();
  if (!rankGroups) {
    // Nothing usable: the groups shown stay, and the pull-down area stops spinning.
    endLoading();
    return;
  }
  std::vector<std::shared_ptr<HZVBookStoreRanksModel>> groups;
  // Each (gender, ranks) pair becomes one group, in the result's order. Titles are rewritten on
  // the ZSRank objects themselves, and type 4 titles become "other". Any rank titled "other" at
  // that point is skipped, including one whose own title was already "other".
  for (const auto& [gender, ranks] : *rankGroups) {
    auto group = std::make_shared<HZVBookStoreRanksModel>();
    for (const auto& rank : ranks) {
      switch (getRankType(*rank)) {
        case 1:
          rank->setTitle("综合热门榜");
          break;
        case 3:
          rank->setTitle("综合完结榜");
          break;
        case 2:
          rank->setTitle("综合留存榜");
          break;
        case 4:
          rank->setTitle("other");
          break;
        default:
          break;
      }
      if (rank->title() == "other") continue;
      group->ranksArr.push_back(rank);
    }
    auto header = std::make_shared<ZSRank>();
    // The header is a bare ZSRank placed at index 0. Any gender other than "male" is labelled
    // "女生".
    header->setTitle(gender == "male" ? "男生" : "女生");
    group->ranksArr.insert(group->ranksArr.begin(), header);
    // With 7 or more rows (the header plus 6 rankings), a "more" row goes in at index 5, after the
    // fourth ranking. A folding group therefore has at least 8 rows; folded, it shows rows 0–5.
    if (group->ranksArr.size() >= 7) {
      auto more = std::make_shared<ZSRank>();
      more->setTitle("其他更多榜单");
      group->ranksArr.insert(group->ranksArr.begin() + 5, more);
    }
    groups.push_back(group);
  }
  // The new groups replace the old ones as a whole, so a refresh does not duplicate them.
  dataArr_ = std::move(groups);
  endLoading();
  if (auto v = ranksView()) v->reloadData();
}

void HVZBookStoreRanksVC::requestFailed(const std::shared_ptr<JWRequest>&) {
  // The groups already shown stay, and endLoading stops the pull-down spinner.
  auto alert = std::make_shared<ui::AlertView>("Pelmaro", "网络连接失败，请检查网络设置",
                                               base::Bundle::localizedString("OK"), std::vector<std::string>{});
  alert->show();
  endLoading();
}

int HVZBookStoreRanksVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(dataArr_.size()); }

int HVZBookStoreRanksVC::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= dataArr_.size()) return 0;
  const auto& g = *dataArr_[static_cast<size_t>(section)];
  // A folded group shows 6 rows: the header, four rankings and the "more" row. An open group or a
  // short one shows all of ranksArr.
  if (g.folds() && !g.bOpen) return 6;
  return static_cast<int>(g.ranksArr.size());
}

std::shared_ptr<ui::TableViewCell> HVZBookStoreRanksVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       const ui::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<HZVBookStoreRanksCell>(
      tableView.dequeueReusableCellWithIdentifier(HVZBookStoreRanksView::kCellIdentifier, indexPath));
  const auto& g = dataArr_[static_cast<size_t>(indexPath.section)];
  cell->configModel(g, indexPath);
  cell->setDelegate(std::static_pointer_cast<HVZBookStoreRanksVC>(sharedController()));
  // The header row and the fold row have no selection look, and the select handler ignores them.
  const bool plain = indexPath.row == 0 || (indexPath.row == 5 && g->folds());
  cell->setSelectionStyle(plain ? ui::TableViewCellSelectionStyle::None : ui::TableViewCellSelectionStyle::Default);
  // The group's last visible row has no line under it.
  if (indexPath.row + 1 == tableViewNumberOfRowsInSection(tableView, indexPath.section) &&
      !(indexPath.row == 5 && g->folds()))
    cell->bottomLineView()->setHidden(true);
  return cell;
}

std::optional<double> HVZBookStoreRanksVC::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                            const ui::IndexPath& indexPath) {
  // The last row shown is 49 high because its line is hidden; the others are 49.5 to hold the 0.5
  // line at y = 49. For a folded group, rows 0–4 are 49.5 and row 5 is 49.
  return indexPath.row + 1 == tableViewNumberOfRowsInSection(tableView, indexPath.section) ? 49.0 : 49.5;
}

void HVZBookStoreRanksVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  const auto& g = dataArr_[static_cast<size_t>(indexPath.section)];
  // Only the fold row's own button toggles it, so tapping the row does nothing.
  if (indexPath.row == 0 || (indexPath.row == 5 && g->folds())) return;
  tableView.deselectRowAtIndexPath(indexPath, true);
  // The row is checked against ranksArr before its rankId opens the list. That list is titled with
  // the ranking's title, renamed or not.
  if (static_cast<size_t>(indexPath.row) >= g->ranksArr.size()) return;
  const auto& rank = g->ranksArr[static_cast<size_t>(indexPath.row)];
  auto list = HVZSectionListVC::initWithRankId(rank->rankId());
  list->setNavTitle(rank->title());
  if (auto nav = nav_.lock()) nav->pushViewController(list, true);
}

void HVZBookStoreRanksVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Both scroll callbacks pass straight to the refresh header view; the controller keeps no scroll
  // state of its own.
  if (auto v = ranksView()) v->reloadView()->refreshScrollViewDidScroll(scrollView);
}

void HVZBookStoreRanksVC::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
  if (auto v = ranksView()) v->reloadView()->refreshScrollViewDidEndDragging(scrollView);
}

void HVZBookStoreRanksVC::refreshTableDidTriggerRefresh(long) {
  // reloading_ is set at once, so the header sees a load in progress during the half-second before
  // loadData. The queued call holds the controller weakly and is keyed by this so the destructor
  // can cancel it.
  reloading_ = true;
  std::weak_ptr<HVZBookStoreRanksVC> weak = std::static_pointer_cast<HVZBookStoreRanksVC>(sharedController());
  base::RunLoop::main().performAfter(this, 0.5, [weak] {
    if (auto s = weak.lock()) s->loadData();
  });
}

std::optional<double> HVZBookStoreRanksVC::refreshTableDataSourceLastUpdated(ui::View&) {
  // Returns the current wall-clock time on every call, not the time of the last load.
  return base::Clock::wallNow();
}
