#include "scene_olpages.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include <standin/DrawerStoreRoutes.h>
#include <standin/MakerRoutes.h>
#include <standin/StandinServer.h>
#include <standin/YsRoutes.h>
#include <standin/ZsRoutes.h>

#include "Shell/Registration.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "host/HeadlessHost.h"
#include "ui/SearchBar.h"
#include "ui/Window.h"

#include <string>
#include <vector>

#include "Drawer/Stores/OL/OLBookStoreCategoryViewController.h"
#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"
#include "Drawer/Stores/OL/OLBookStoreRankViewController.h"
#include "Drawer/Stores/OL/OLBookStoreSearchViewController.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

namespace uidemo {
namespace {

// The menu: one row per OL page.
class OLPagesMenu : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  struct Entry {
    std::string title;
    std::function<std::shared_ptr<ui::ViewController>(const std::shared_ptr<ui::NavigationController>&)> make;
  };

  void viewDidLoad() override {
    navigationItem().setTitleView(makePageTitleLabel("OL 页面"));
    setPageNavBarBackground(*this);
    view()->setBackgroundColor(UIColorManage::getTableBackColor());
    table_ = std::make_shared<ui::TableView>(pageContentFrame(view()->bounds()), ui::TableViewStyle::Plain);
    table_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<OLPagesMenu>(sharedController());
    table_->setDataSource(self);
    table_->setDelegate(self);
    view()->addSubview(table_);
    entries_ = {
        {"排行榜书目",
         [](const auto&) {
           auto list = std::make_shared<OLBookStoreRankViewController>();
           list->setRankId("54d42d92321052167dfb75e3");
           list->setNavTitle("综合热门榜");
           return std::static_pointer_cast<ui::ViewController>(list);
         }},
        {"分类",
         [](const auto& nav) {
           auto page = std::make_shared<OLBookStoreCategoryViewController>();
           page->setNavController(nav);
           page->navigationItem().setTitleView(makePageTitleLabel("分类"));
           return std::static_pointer_cast<ui::ViewController>(page);
         }},
        {"搜索",
         [](const auto& nav) {
           auto page = std::make_shared<OLBookStoreSearchViewController>();
           page->setNavController(nav);
           page->navigationItem().setTitleView(makePageTitleLabel("搜索"));
           return std::static_pointer_cast<ui::ViewController>(page);
         }},
        {"图书页",
         [](const auto&) {
           auto page = std::make_shared<OLBookStoreDetailViewController>();
           page->setBookId("vq_800001");
           page->setBookName("星河旧梦");
           return std::static_pointer_cast<ui::ViewController>(page);
         }},
    };
  }
  void viewWillAppear(bool) override { setPageNavBarBackground(*this); }
  const std::shared_ptr<ui::TableView>& table() const { return table_; }

  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(entries_.size()); }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override {
    auto cell = tableView.dequeueReusableCellWithIdentifier("olPagesMenu");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "olPagesMenu");
    cell->textLabel()->setText(entries_[static_cast<size_t>(indexPath.row)].title);
    cell->textLabel()->setFont(gfx::Font::systemFont(18));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto nav = navigationController();
    if (!nav || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= entries_.size()) return;
    nav->pushViewController(entries_[static_cast<size_t>(indexPath.row)].make(nav), true);
  }

 private:
  std::shared_ptr<ui::TableView> table_;
  std::vector<Entry> entries_;
};

}  // namespace

std::shared_ptr<ui::NavigationController> buildOLPagesScene() {
  auto nav = MCNavigationController::create(std::make_shared<OLPagesMenu>());
  nav->setCanDragBack(true);
  return nav;
}

}  // namespace uidemo

namespace uidemo {

bool runOLPagesScene(host::HeadlessHost& host, const std::string& screenshot) {
  namespace fs = std::filesystem;
  static standin::StandinServer server;  // lives until the program ends
  if (server.start() <= 0) {
    std::fprintf(stderr, "pelmaro-uidemo: the stand-in did not start\n");
    return false;
  }
  standin::installMakerRoutes(server);
  standin::installDrawerStoreRoutes(server);
  standin::installZsRoutes(server);
  standin::installYsRoutes(server);
  const fs::path home = fs::temp_directory_path() / ("pelmaro-uidemo-ol-" + std::to_string(server.port()));
  fs::remove_all(home);
  base::Sandbox::setHome(home);
  base::Settings::set("maker_api_base", server.baseUrl());
  base::Settings::set("zs_domain_word", "zsvcbook");
  base::Settings::set("zs_api_base", server.url("/zsvcbook/api"));
  base::Settings::set("zs_chapter_base", server.url("/zsvcbook/chapter/"));
  base::Settings::set("zs_image_base", server.url("/zsvcbook/img"));
  base::Settings::set("ys_host_base", server.url("/ysvc/"));
  base::Settings::set("online_param_base", server.url("/p"));
  server.setJson("/p/nokaru_rd1", "[]");
  registerImplementations();
  JWNetworkStatusManagement::setStatusReader([] { return 2u; });

  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto nav = buildOLPagesScene();
  ui::setRootViewController(*window, nav);
  host.advance(0.5);

  // Runs the clock until `done` holds (network answers come in real time), at most 15 s.
  auto settle = [&](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      host.advance(0.05);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Covers and the last animations.
    for (int i = 0; i < 40; ++i) {
      host.advance(0.05);
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
  };
  const fs::path base = fs::path(screenshot);
  auto shot = [&](const std::string& page) {
    const fs::path file = base.parent_path() / (base.stem().string() + "-" + page + ".png");
    if (!host.writePng(file)) return false;
    std::printf("%s\n", file.string().c_str());
    return true;
  };
  auto fail = [](const char* what) {
    std::fprintf(stderr, "pelmaro-uidemo: %s\n", what);
    return false;
  };
  auto open = [&](int row) {
    auto menu = std::dynamic_pointer_cast<OLPagesMenu>(nav->viewControllers().front());
    ui::IndexPath path{0, row};
    menu->tableViewDidSelectRowAtIndexPath(*menu->table(), path);
  };
  auto back = [&] {
    nav->popToRootViewControllerAnimated(false);
    host.advance(0.5);
  };

  open(0);
  auto rank = std::dynamic_pointer_cast<OLBookStoreRankViewController>(nav->topViewController());
  if (!rank || !settle([&] { return rank->dataArray().size() >= 40; })) return fail("the ranking's books did not load");
  if (!shot("rank")) return false;
  back();

  open(1);
  auto categories = std::dynamic_pointer_cast<OLBookStoreCategoryViewController>(nav->topViewController());
  if (!categories || !settle([&] { return categories->vqCategoryArray().size() == 3; }))
    return fail("the categories did not load");
  if (!shot("categories")) return false;
  categories->categoryClicked("武侠");
  auto books = std::dynamic_pointer_cast<OLBookStoreCategoryBookListViewController>(nav->topViewController());
  if (!books || !settle([&] { return books->dataArray().size() >= 30; }))
    return fail("a category's books did not load");
  if (!shot("category-books")) return false;
  back();

  open(2);
  auto search = std::dynamic_pointer_cast<OLBookStoreSearchViewController>(nav->topViewController());
  if (!search) return fail("the search did not open");
  host.advance(0.5);
  auto bar = search->searchView()->searchBar();
  bar->beginEditing();
  bar->textField()->insertText("星河");
  host.advance(0.5);
  if (!shot("search")) return false;
  bar->textField()->insertText("\n");
  if (!settle([&] { return nav->viewControllers().size() == 3; })) return fail("the search found nothing");
  if (!shot("search-results")) return false;
  back();

  open(3);
  auto page = std::dynamic_pointer_cast<OLBookStoreDetailViewController>(nav->topViewController());
  if (!page || !settle([&] { return page->vqBookDetail() != nullptr; })) return fail("the book page did not load");
  if (!host.writePng(screenshot)) return false;
  std::printf("%s\n", screenshot.c_str());
  server.stop();
  return true;
}

}  // namespace uidemo
