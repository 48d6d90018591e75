/*
 * Builds a navigation stack whose root is a table menu of OL store pages. Each row pairs a title
 * with a factory that builds its page. Selecting a row calls that factory with the menu's
 * navigation controller and pushes the page it returns. The category and search pages are handed
 * the stack, and the ranking and book pages ignore it. The menu creates its table and fills its
 * rows in viewDidLoad.
 */
#include "scene_olpages.h"

#include <functional>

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
#include "ui/Window.h"

namespace uidemo {
namespace {

// The menu: one row per OL page.
class OLPagesMenu : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // One menu row. The factory runs on each selection and gets the current navigation controller,
  // so every push builds a new page.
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
    // The table's setters take shared pointers, so the menu passes itself as the shared pointer
    // sharedController gives, cast back to its own type.
    auto self = std::static_pointer_cast<OLPagesMenu>(sharedController());
    table_->setDataSource(self);
    table_->setDelegate(self);
    view()->addSubview(table_);
    // The row order here is the order the table shows, and the index a selection uses.
    entries_ = {
        {"排行榜书目",
         [](const auto&) {
           // The ranking page is set up with a fixed rank id and title and needs nothing from the
           // stack.
           auto list = std::make_shared<OLBookStoreRankViewController>();
           list->setRankId("54d42d92321052167dfb75e3");
           list->setNavTitle("综合热门榜");
           return std::static_pointer_cast<ui::ViewController>(list);
         }},
        {"分类",
         [](const auto& nav) {
           auto page = std::make_shared<OLBookStoreCategoryViewController>();
           // The category page is given the stack explicitly, in addition to being pushed on it.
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
           // The book page opens on a fixed book id and name, whatever the servers hold.
           auto page = std::make_shared<OLBookStoreDetailViewController>();
           page->setBookId("vq_800001");
           page->setBookName("星河旧梦");
           return std::static_pointer_cast<ui::ViewController>(page);
         }},
    };
  }
  // Reapplies the bar background each time the menu is about to show, including when a pushed page
  // is popped back to it.
  void viewWillAppear(bool) override { setPageNavBarBackground(*this); }

  // Counts straight from entries_, so the table has zero rows until viewDidLoad fills it.
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(entries_.size()); }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override {
    // Cells are reused under one identifier, and a new Default-style cell is made only when none
    // is free.
    auto cell = tableView.dequeueReusableCellWithIdentifier("olPagesMenu");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "olPagesMenu");
    // Indexes entries_ unchecked. The row is within range because the row count came from
    // entries_.size().
    cell->textLabel()->setText(entries_[static_cast<size_t>(indexPath.row)].title);
    cell->textLabel()->setFont(gfx::Font::systemFont(18));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
    // Deselects first, so the highlight clears even when the guard below skips the push.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto nav = navigationController();
    // Nothing is pushed when the menu is not inside a navigation stack or the row falls outside
    // entries_.
    if (!nav || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= entries_.size()) return;
    nav->pushViewController(entries_[static_cast<size_t>(indexPath.row)].make(nav), true);
  }

 private:
  std::shared_ptr<ui::TableView> table_;
  std::vector<Entry> entries_;
};

}  // namespace

// Wraps the menu in an MCNavigationController with drag-back turned on. The store scenes also turn
// on the drag animation, but this one does not.
std::shared_ptr<ui::NavigationController> buildOLPagesScene() {
  auto nav = MCNavigationController::create(std::make_shared<OLPagesMenu>());
  nav->setCanDragBack(true);
  return nav;
}

}  // namespace uidemo

namespace uidemo {

// Always reports success. Building the stack has no failure path here.
bool startOLPagesScene(ui::Window& window) {
  ui::setRootViewController(window, buildOLPagesScene());
  return true;
}

}  // namespace uidemo
