#pragma once
// The categories page of the store: each top-level category of the maker's tree as a section
// (a title row, then its sub-categories three to a row as buttons); a name opens the book list
// of that category. The tree is asked for when the page loads and again, while it holds none,
// each time it is about to be shown. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}
class VQOLCategoryRequest;

class HZVBookStoreCategoryCellDelegate {
 public:
  virtual ~HZVBookStoreCategoryCellDelegate() = default;
  virtual void categoryBtnClick(const std::string& name) = 0;
};

class HZVBookStoreCategoryCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  // One to three names: left always, centre with two or more, right with three.
  void configCategoryTitles(const std::vector<std::string>& titles);
  void categoryBtnAction(ui::Button& button);
  void setDelegate(std::weak_ptr<HZVBookStoreCategoryCellDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<ui::Button>& leftBtn() const { return leftBtn_; }
  const std::shared_ptr<ui::Button>& centerBtn() const { return centerBtn_; }
  const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }

 private:
  std::shared_ptr<ui::Button> leftBtn_, centerBtn_, rightBtn_;
  std::shared_ptr<ui::View> leftLineView_, rightLineView_, bottomLineView_;
  std::vector<std::string> titleArr_;
  std::weak_ptr<HZVBookStoreCategoryCellDelegate> delegate_;
};

class HVZBookStoreCategorysView : public ui::View {
 public:
  static constexpr const char* kCategoryCellIdentifier = "hzvBookStoreCategoryCellIdentifier";
  static constexpr const char* kTitleCellIdentifier = "hzvBookStoreRankTitleCellIdentifier";
  static std::shared_ptr<HVZBookStoreCategorysView> create(const gfx::Rect& frame);
  const std::shared_ptr<ui::TableView>& myTableView() const { return table_; }
  template <class D>
  void setDelegate(const std::shared_ptr<D>& d) {
    table_->setDelegate(d);
    table_->setDataSource(d);
  }
  void reloadData() { table_->reloadData(); }

 protected:
  explicit HVZBookStoreCategorysView(const gfx::Rect& frame) : View(frame) {}

 private:
  std::shared_ptr<ui::TableView> table_;
};

class HVZBookStoreCategorysVC : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public HZVBookStoreCategoryCellDelegate {
 public:
  ~HVZBookStoreCategorysVC() override;
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }
  // One array per category: its name, then its sub-categories.
  const std::vector<std::vector<std::string>>& dataArr() const { return dataArr_; }
  std::shared_ptr<HVZBookStoreCategorysView> categorysView();

  // 1 title row + ceil((n - 1) / 3) rows of names; none for an empty array.
  static int calculateRowNum(const std::vector<std::string>& category);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestCategory();
  void categoryBtnClick(const std::string& name) override;

  // The request's answer (it is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 0; }
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, int) override { return 0; }

 private:
  std::vector<std::vector<std::string>> dataArr_;
  std::shared_ptr<VQOLCategoryRequest> vqCategoryRequest_;
  std::weak_ptr<ui::NavigationController> nav_;
};
