#pragma once
// The OL store's categories: one table row per group, each drawn as a grid of category names
// (OLBookStoreCategoryCell); a tap on a name opens that category's books page by page
// (OLBookStoreCategoryBookListViewController). Groups come from the maker's server or, with
// the ZS source, from the ZS service ("男频小说", "女频小说") with the ETag road.
//
// An answer that cannot be read stops the busy indicator and leaves the rows shown. The
// category books ask for the next page only after a page arrived, so a retry asks again for
// the page that failed. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Drawer/Stores/Requests/ZSStoreRequests.h"
#include "Store/StoreRequests.h"
#include "Store/XRBookStoreBaseViewController.h"
#include "gfx/Color.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

class OLBookSotreCategoryCellDelegate {
 public:
  virtual ~OLBookSotreCategoryCellDelegate() = default;
  virtual void categoryClicked(const std::string& name) = 0;
};

class OLBookStoreCategoryCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cellIdentifier";
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;

  // The colours passed in are not used: the grid draws in its fixed colours.
  void requestLayoutWithCategorys(const std::vector<std::string>& names, const gfx::Color& titleColor,
                                  const gfx::Color& detailColor, const gfx::Color& fontColor, const std::string& title);
  void reset();
  // Names per grid line: 4 on the tallest screen class, else 3.
  static int itemPerLine();
  // ceil(n / k) x 40 + 40.
  double caculateHeight() const;
  void setDelegate(std::weak_ptr<OLBookSotreCategoryCellDelegate> d) { delegate_ = std::move(d); }

  const std::vector<std::string>& categoryArray() const { return categoryArray_; }
  const std::string& title() const { return title_; }
  // The rectangles of the names drawn last, in name order.
  const std::vector<gfx::Rect>& itemRectArray() const { return itemRectArray_; }
  // Draws the grid of a cell of `size` (the cell's drawing).
  void drawGrid(gfx::Canvas& canvas, const gfx::Size& size);
  // A touch at a point of the cell: the name whose rectangle holds it strictly inside.
  void touchEndedAt(const gfx::Point& point);
  const std::shared_ptr<ui::View>& gridView() const { return grid_; }

 private:
  std::vector<std::string> categoryArray_;
  std::string title_;
  gfx::Color titleColor_;
  gfx::Color fontColor_;
  gfx::Color detailColor_;
  std::vector<gfx::Rect> itemRectArray_;
  std::shared_ptr<ui::View> grid_;
  std::weak_ptr<OLBookSotreCategoryCellDelegate> delegate_;
};

class OLBookStoreCategoryViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public OLBookSotreCategoryCellDelegate {
 public:
  OLBookStoreCategoryViewController();
  ~OLBookStoreCategoryViewController() override;

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void requestCategory();
  // The answers of the ZS and the maker's category requests; a failure of either ends in requestFailed.
  void categoryCompleted(const std::shared_ptr<JWRequest>& request);
  void categoryFailed(const std::shared_ptr<JWRequest>& request);
  void vqCategoryCompleted(const std::shared_ptr<JWRequest>& request);
  void vqCategoryFailed(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  void categoryClicked(const std::string& name) override;
  void showSearchResult(const std::vector<std::shared_ptr<ZSBook>>& books);

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // The names and title of a row.
  std::pair<std::vector<std::string>, std::string> rowContent(int row) const;
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  // ZS source: "male" and "female" names once an answer arrived.
  const std::vector<ZSCategoryGroup>& categoryDic() const { return categoryDic_; }
  // Maker source: the groups of the last answer that read.
  const std::vector<VQOLCategoryGroup>& vqCategoryArray() const { return vqCategoryArray_; }

 private:
  bool storeIsEmpty() const;
  std::vector<ZSCategoryGroup> categoryDic_;
  std::vector<VQOLCategoryGroup> vqCategoryArray_;
  std::shared_ptr<ZSCategoryRequest> categoryRequest_;
  std::shared_ptr<VQOLCategoryRequest> vqCategoryRequest_;
  std::shared_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::NavigationController> nav_;
  // The (title, detail, font) colours of row mod 4, handed to the cells.
  std::vector<std::array<gfx::Color, 3>> palette_;
};

class OLBookStoreCategoryBookListViewController : public XRBookStoreBaseViewController {
 public:
  explicit OLBookStoreCategoryBookListViewController(std::string category = {});
  ~OLBookStoreCategoryBookListViewController() override;

  const std::string& category() const { return category_; }
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(std::string title) { navTitle_ = std::move(title); }
  // The page asked next (1 at first).
  int64_t pageIndex() const { return pageIndex_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void doBack();

  void loadmoreData() override;
  void refreshData() override;
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return 120; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  // The answers of a page of the maker's search and of the ZS category.
  void vqSearchCompleted(const std::shared_ptr<JWRequest>& request);
  void categoryCompleted(const std::shared_ptr<JWRequest>& request);

  // The ZS start index after `listed` rows: less the ad row when it is among them.
  static int64_t zsStartIndex(size_t listed);

 private:
  void endLoading();
  void listAnswered(const std::shared_ptr<JWRequest>& request, bool maker);
  std::string category_;
  std::string navTitle_;
  int64_t pageIndex_ = 1;
  std::shared_ptr<ZSBookCategoryRequest> categoryRequest_;
  std::shared_ptr<VQOLSearchRequest> vqSearchRequest_;
};
