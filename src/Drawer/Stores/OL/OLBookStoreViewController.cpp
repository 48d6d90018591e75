/*
 * Builds the OL store's ranking cell, ranking list and three-tab root. The ranking list asks for
 * rankings with one of two requests, chosen by ToolUtility::bVQBookStore() each time loading
 * starts. The answer's groups go through sectionsOf into the shared sectionArray(), and endLoading
 * then reloads the table and stops both loading states. A tapped row pushes an
 * OLBookStoreRankViewController for that ranking. The root creates the ranking, category and
 * search tabs, passes its own navigation controller to each, and lays out the tab bar.
 */
#include "Drawer/Stores/OL/OLBookStoreViewController.h"

#include "Drawer/Stores/OL/OLBookStoreCategoryViewController.h"
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"
#include "Drawer/Stores/OL/OLBookStoreSearchViewController.h"
#include "Drawer/Stores/Requests/ZSRankListManage.h"
#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "Drawer/Stores/TB/TBSearchViewController.h"
#include "Store/StoreLook.h"
#include "Store/StoreRequests.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TabBar.h"

// ------------------------------------------------------------------------ rank cell

OLBookStoreRankCell::OLBookStoreRankCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : MCTableViewCell(style, std::move(reuseIdentifier)) {}

// The titleLabel_ guard makes this safe to call repeatedly. requestLayoutWithTitle and
// layoutSubviews both call it, so the icon and label are built once, whichever of the two runs
// first.
void OLBookStoreRankCell::setUpSubviews() {
  MCTableViewCell::setUpSubviews();
  if (titleLabel_) return;
  iconView_ = std::make_shared<ui::ImageView>();
  iconView_->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView()->addSubview(iconView_);
  titleLabel_ = std::make_shared<ui::Label>();
  titleLabel_->setFont(gfx::Font::systemFont(18));
  titleLabel_->setTextColor(storeHex("565656"));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Left);
  titleLabel_->setBackgroundColor(gfx::Color::clear());
  contentView()->addSubview(titleLabel_);
}

// Builds the subviews first, since a freshly dequeued cell may not have them yet. Frames are set
// later by layoutSubviews, not here.
void OLBookStoreRankCell::requestLayoutWithTitle(const std::string& title, const gfx::Image& icon) {
  setUpSubviews();
  titleLabel_->setText(title);
  iconView_->setImage(icon);
  setNeedsLayout();
}

void OLBookStoreRankCell::layoutSubviews() {
  MCTableViewCell::layoutSubviews();
  setUpSubviews();
  const double h = contentView()->bounds().height();
  // Icon is 22 by 22 at x 20, centred vertically. With the 50-high rows, y is (50 - 22) / 2 = 14.
  // The title then starts at 20 + 22 + 10 = 52 and is 200 wide.
  iconView_->setFrame({20, (h - 22) / 2, 22, 22});
  titleLabel_->setFrame({iconView_->frame().maxX() + 10, (h - 22) / 2, 200, 22});
}

// ------------------------------------------------------------------------ ranking list

OLBookStoreRankListViewController::OLBookStoreRankListViewController() { setBMutiSection(true); }

// Cancels each request still held, of either kind, when the controller goes away.
OLBookStoreRankListViewController::~OLBookStoreRankListViewController() {
  if (rankListRequest_) rankListRequest_->cancel();
  if (vqRankListRequest_) vqRankListRequest_->cancel();
}

// "完" is tested before "热". A title with the brand word and both characters therefore gives 3.
// "留存率" only counts without the brand word: brand word plus "留存率" but neither "完" nor "热" gives 4.
int OLBookStoreRankListViewController::getRankType(const ZSRank& rank) {
  const std::string& t = rank.title();
  auto has = [&](const std::string& w) { return t.find(w) != std::string::npos; };
  if (has(ZSRankListManage::brandWord())) {
    if (has("完")) return 3;
    if (has("热")) return 1;
    return 4;
  }
  return has("留存率") ? 2 : 0;
}

bool OLBookStoreRankListViewController::isHotRank(const ZSRank& rank) { return ZSRankListManage::isHotRank(rank); }
bool OLBookStoreRankListViewController::isKeepRank(const ZSRank& rank) { return ZSRankListManage::isKeepRank(rank); }

// Gives one section per group, even when every rank in it is skipped. The renaming calls setTitle
// on the shared ZSRank objects, so the groups passed in are changed too.
std::vector<XRBookStoreBaseViewController::Section> OLBookStoreRankListViewController::sectionsOf(
    const std::vector<VQOLZSRankGroup>& groups) {
  std::vector<Section> sections;
  for (const auto& group : groups) {
    Section section;
    for (const auto& rank : group.ranks) {
      switch (getRankType(*rank)) {
        case 1:
          rank->setTitle("综合热门榜");
          break;
        case 2:
          rank->setTitle("综合留存榜");
          break;
        case 3:
          rank->setTitle("综合完结榜");
          break;
        case 4:
          // Inside the switch, continue moves to the next rank of the for loop, so a type 4 rank
          // never reaches push_back.
          continue;
        default:
          break;
      }
      section.push_back(rank);
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

// Prefers the navigation controller handed in by the root. If that one has expired or was never
// set, it falls back to this controller's own.
std::shared_ptr<ui::NavigationController> OLBookStoreRankListViewController::navController() const {
  if (auto nav = nav_.lock()) return nav;
  return navigationController();
}

void OLBookStoreRankListViewController::viewDidLoad() {
  XRBookStoreBaseViewController::viewDidLoad();
  view()->setBackgroundColor(UIColorManage::getTableBackColor());
  // The insets are set only when the view really is an XRBookStoreBaseView; otherwise the cast
  // gives null and they are skipped.
  if (auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(view())) {
    v->setTopInset(kPageTopBars);
    // The table ends where the tab bar begins, so its last row can be scrolled into view.
    v->setBottomInset(ui::TabBar::kHeight);
  }
  // createCellForTableView static-casts every dequeued cell to OLBookStoreRankCell, which relies
  // on this registration under kReuseIdentifier.
  if (auto t = tableView()) t->registerCellClass<OLBookStoreRankCell>(OLBookStoreRankCell::kReuseIdentifier);
}

void OLBookStoreRankListViewController::viewWillDisappear(bool animated) {
  XRBookStoreBaseViewController::viewWillDisappear(animated);
}

// Only the request of the current kind is cancelled and replaced. The controller's own shared
// pointer is passed so the answer reaches vqRankListCompleted or rankListCompleted, with
// requestFailed for either failure. prepareETag and the later rememberAnswer belong only to the ZS
// road.
void OLBookStoreRankListViewController::loadmoreData() {
  auto self = std::static_pointer_cast<OLBookStoreRankListViewController>(sharedController());
  if (ToolUtility::bVQBookStore()) {
    if (vqRankListRequest_) vqRankListRequest_->cancel();
    vqRankListRequest_ = VQOLZSRankGenderRequest::create();
    vqRankListRequest_->start(self, &OLBookStoreRankListViewController::vqRankListCompleted,
                              &OLBookStoreRankListViewController::requestFailed);
  } else {
    if (rankListRequest_) rankListRequest_->cancel();
    rankListRequest_ = ZSRankListRequest::create();
    rankListRequest_->prepareETag();
    rankListRequest_->start(self, &OLBookStoreRankListViewController::rankListCompleted,
                            &OLBookStoreRankListViewController::requestFailed);
  }
}

// Empties the sections before asking again. If the answer has no groups, endLoading then finds the
// list empty and marks the end.
void OLBookStoreRankListViewController::refreshData() {
  sectionArray().clear();
  loadmoreData();
}

// A cancelled or null request is not retried. Otherwise the whole load restarts, choosing the
// request kind again from the current flag.
void OLBookStoreRankListViewController::retryRequest(const std::shared_ptr<JWRequest>& request) {
  if (request && !request->cancelled()) loadmoreData();
}

// After the base class's handling, both the load-more and refresh states are ended so neither
// indicator keeps spinning.
void OLBookStoreRankListViewController::doNotRetryRequest(const std::shared_ptr<JWRequest>& request) {
  XRBookStoreBaseViewController::doNotRetryRequest(request);
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

// Rows are kept in sectionArray() as base records and cast to ZSRank; at() throws when the index
// path is outside the sections. Every row gets the same "old_hot" icon and a disclosure indicator.
std::shared_ptr<ui::TableViewCell> OLBookStoreRankListViewController::createCellForTableView(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<OLBookStoreRankCell>(
      tableView.dequeueReusableCellWithIdentifier(OLBookStoreRankCell::kReuseIdentifier, indexPath));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  const auto& rank = std::static_pointer_cast<ZSRank>(
      sectionArray().at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row)));
  cell->requestLayoutWithTitle(rank->title(), UIImageEx::imageNamed("old_hot"));
  return cell;
}

// The pushed controller gets the title as shown, so composite rankings carry the names sectionsOf
// gave them. Nothing is pushed without a navigation controller.
void OLBookStoreRankListViewController::dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) {
  const auto& rank = std::static_pointer_cast<ZSRank>(
      sectionArray().at(static_cast<size_t>(indexPath.section)).at(static_cast<size_t>(indexPath.row)));
  auto list = std::make_shared<OLBookStoreRankViewController>();
  list->setRankId(rank->rankId());
  list->setNavTitle(rank->title());
  if (auto nav = navController()) nav->pushViewController(list, true);
}

// An empty section list marks the end, so no further load-more is offered. The table is reloaded
// and both loading states are ended in every case.
void OLBookStoreRankListViewController::endLoading() {
  if (sectionArray().empty()) setIsEnd(true);
  if (auto t = tableView()) t->reloadData();
  finishLoadmoreTableViewData();
  finishRefreshTableViewData();
}

void OLBookStoreRankListViewController::rankListCompleted(const std::shared_ptr<JWRequest>&) { rankListAnswered(true); }

void OLBookStoreRankListViewController::vqRankListCompleted(const std::shared_ptr<JWRequest>&) {
  rankListAnswered(false);
}

// zs is true from rankListCompleted and false from vqRankListCompleted. The groups are read from
// the request whose answer arrived.
void OLBookStoreRankListViewController::rankListAnswered(bool zs) {
  auto groups = zs ? rankListRequest_->rankGroups() : vqRankListRequest_->rankGroups();
  // Null groups leave sectionArray() as it was and skip the end mark. endLoading still runs, so
  // the loading states stop either way.
  if (groups) {
    sectionArray() = sectionsOf(*groups);
    if (zs) rankListRequest_->rememberAnswer();
    setIsEnd(true);
  }
  endLoading();
}

// ------------------------------------------------------------------------ root

void OLBookStoreViewController::prepareTabBar(MCTabBarController& tabs) {
  // Centres the tab items 1 apart and tints the selected one with the theme colour.
  auto bar = tabs.tabBar();
  bar->setItemPositioning(ui::TabBarItemPositioning::Centered);
  bar->setItemSpacing(1);
  bar->setTintColor(UIColorManage::getThemeColor());
}

// The child controllers receive this root's navigation controller, so their pushes land on the
// store's stack.
void OLBookStoreViewController::viewDidLoad() {
  auto nav = navigationController();
  rankList_ = std::make_shared<OLBookStoreRankListViewController>();
  rankList_->setNavController(nav);
  category_ = std::make_shared<OLBookStoreCategoryViewController>();
  category_->setNavController(nav);
  if (ToolUtility::bVQBookStore()) {
    auto search = std::make_shared<TBSearchViewController>();
    search->setNavController(nav);
    search->setQueryType(0);
    search_ = search;
  } else {
    auto search = std::make_shared<OLBookStoreSearchViewController>();
    search->setNavController(nav);
    search_ = search;
  }
  // The selected image is the name plus "_s", e.g. "old_tabTop_s". Titles are 11-point system
  // font, grey normally and theme-coloured when selected, moved 3 up.
  auto item = [](ui::ViewController& tab, const char* title, const char* image, int tag) {
    auto& it = tab.tabBarItem();
    it.setTitle(title);
    it.setImage(UIImageEx::imageNamed(image));
    it.setSelectedImage(UIImageEx::imageNamed(std::string(image) + "_s"));
    it.setTag(tag);
    it.setTitleTextAttributes(ui::ControlStateNormal, {gfx::Font::systemFont(11), storeHex("858585")});
    it.setTitleTextAttributes(ui::ControlStateSelected, {gfx::Font::systemFont(11), UIColorManage::getThemeColor()});
    it.setTitlePositionAdjustment({0, -3});
  };
  item(*rankList_, "排行榜", "old_tabTop", 1);
  item(*category_, "分类", "old_tabCateory", 2);
  item(*search_, "搜索", "old_tabSearch", 3);
  // The order of this list is the order of the tabs. The starting title matches the first tab, the
  // rankings.
  installTabs({rankList_, category_, search_});
  setControllerTitle("排行榜");
}

// The ranking and category tabs are matched by identity. The search is matched by type, so only
// the OL search gets "搜索".
std::optional<std::string> OLBookStoreViewController::titleForTab(const ui::ViewController& tab) const {
  if (&tab == rankList_.get()) return "排行榜";
  if (&tab == category_.get()) return "分类";
  if (dynamic_cast<const OLBookStoreSearchViewController*>(&tab)) return "搜索";
  // The TB search keeps the title as it was.
  return std::nullopt;
}
