/*
 * Declares the rankings page's model, cell, view and controller. An HZVBookStoreRanksModel is
 * shared between the controller's dataArr_ and each cell configured from it, so a cell's fold
 * button changes what the controller counts. The cell reports fold taps through
 * HZVBookStoreRanksCellDelegate, which the controller implements by reloading the table. The view
 * owns the table and the refresh header, and its setDelegate gives all three roles to one object.
 * The controller serves the table, reacts to pull-to-refresh through RefreshTableDelegate and
 * pushes a book list for a chosen ranking.
 */
#pragma once
// The rankings page of the store: the relayed rankings in a male and a female group, renamed
// and filtered by their titles; a group of 7 or more rows folds after its fourth ranking
// behind "其他更多榜单". A ranking opens its book list. Pull-to-refresh loads again. The title
// rows of the categories page use the same cell. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/ZSRank.h"
#include "Utilites/Network/JWRequest.h"
#include "Utilites/Widgets/RefreshTableDelegate.h"
#include "Utilites/Widgets/RefreshTableHeaderView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {
class NavigationController;
}
class VQOLZSRankGenderRequest;

// One group: its rows in display order, the header row and the "more" row included.
class HZVBookStoreRanksModel {
 public:
  // Row i of the section is ranksArr[i]. Index 0 is the header, and index 5 is the "more" row when
  // the group folds.
  std::vector<std::shared_ptr<ZSRank>> ranksArr;
  // A group starts folded. Only folding groups read this flag, and only the cell's show button
  // flips it.
  bool bOpen = false;
  // A group of 7 or more rows folds.
  bool folds() const { return ranksArr.size() >= 7; }
};

class HZVBookStoreRanksCellDelegate {
 public:
  virtual ~HZVBookStoreRanksCellDelegate() = default;
  // Called after the model's bOpen has been flipped; the implementer must reload so the new row
  // count takes effect.
  virtual void showRanksList() = 0;
};

class HZVBookStoreRanksCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  // Resets the reused cell and styles row indexPath.row of the group. It keeps the model so the
  // show button can flip its bOpen.
  void configModel(const std::shared_ptr<HZVBookStoreRanksModel>& model, const ui::IndexPath& indexPath);
  // Styles a title-only row without setting model_, so the show button stays hidden and a tap on
  // it does nothing.
  void configTitle(const std::string& title, const ui::IndexPath& indexPath);
  // Does nothing without a live delegate or a model.
  void showBtnAction();
  void setDelegate(std::weak_ptr<HZVBookStoreRanksCellDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::ImageView>& iconImgView() const { return iconImgView_; }
  const std::shared_ptr<ui::Button>& showBtn() const { return showBtn_; }
  const std::shared_ptr<ui::ImageView>& showIconImg() const { return showIconImg_; }
  const std::shared_ptr<ui::View>& bottomLineView() const { return bottomLineView_; }

 private:
  std::shared_ptr<ui::ImageView> iconImgView_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Button> showBtn_;
  std::shared_ptr<ui::ImageView> showIconImg_;
  std::shared_ptr<ui::View> bottomLineView_;
  // Shared with the controller's dataArr_; the cell keeps the group alive while it holds it.
  std::shared_ptr<HZVBookStoreRanksModel> model_;
  // Weak, so a cell never keeps its controller alive.
  std::weak_ptr<HZVBookStoreRanksCellDelegate> delegate_;
};

class HVZBookStoreRanksView : public ui::View {
 public:
  static constexpr const char* kCellIdentifier = "hzvBookStoreRankCellIdentifier";
  static std::shared_ptr<HVZBookStoreRanksView> create(const gfx::Rect& frame);
  const std::shared_ptr<ui::TableView>& myTableView() const { return table_; }
  const std::shared_ptr<RefreshTableHeaderView>& reloadView() const { return reloadView_; }
  // D must serve as table delegate, table data source and refresh delegate, since the same object
  // is given all three roles.
  template <class D>
  void setDelegate(const std::shared_ptr<D>& d) {
    table_->setDelegate(d);
    table_->setDataSource(d);
    reloadView_->setDelegate(d);
  }
  void reloadData() { table_->reloadData(); }
  // Tells the refresh header that loading is over, passing the table it watches.
  void finishRefreshTableViewData() { reloadView_->refreshScrollViewDataSourceDidFinishedLoading(*table_); }

 protected:
  explicit HVZBookStoreRanksView(const gfx::Rect& frame) : View(frame) {}

 private:
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<RefreshTableHeaderView> reloadView_;
};

class HVZBookStoreRanksVC : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public HZVBookStoreRanksCellDelegate,
                            public RefreshTableDelegate {
 public:
  ~HVZBookStoreRanksVC() override;

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }
  const std::vector<std::shared_ptr<HZVBookStoreRanksModel>>& dataArr() const { return dataArr_; }
  // True from a pull-to-refresh trigger until the request answers, whether it succeeds or fails.
  bool isReloading() const { return reloading_; }
  std::shared_ptr<HVZBookStoreRanksView> ranksView();

  // 3 "追书" with "完", 1 "追书" with "热", 4 other "追书", 2 "留存率", else 0.
  static int getRankType(const ZSRank& rank);

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void loadData();
  void showRanksList() override;

  // The request's answer (it is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  // Each group has a near-zero header and a 10-point footer gap.
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 0.01; }
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, int) override { return 10; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

  void refreshTableDidTriggerRefresh(long position) override;
  bool refreshTableDataSourceIsLoading(ui::View&) override { return reloading_; }
  std::optional<double> refreshTableDataSourceLastUpdated(ui::View&) override;

 private:
  // Clears reloading_ and tells the view's refresh header that loading has finished.
  void endLoading();
  std::vector<std::shared_ptr<HZVBookStoreRanksModel>> dataArr_;
  std::shared_ptr<VQOLZSRankGenderRequest> vqRankListRequest_;
  bool reloading_ = false;
  // Weak and set through setNavController; a selection pushes nothing while it is unset or gone.
  std::weak_ptr<ui::NavigationController> nav_;
};
