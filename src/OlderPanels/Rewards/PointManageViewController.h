#pragma once
// The points page: the balance, the daily check-in, the seven-day streak reward, the rating
// reward and, while the store-review switch is on, the promoted apps that give points when
// opened. The balance, the streak and the point values belong to XRPointsManager. Shown as
// the root of a navigation stack presented modally (its back button dismisses it):
//   auto page = std::make_shared<PointManageViewController>();
//   auto nav = MCNavigationController::create(page);  // drag-back on
//   presenter->presentViewController(nav, true);
// Main thread only.
#include <memory>
#include <vector>

#include "OlderPanels/Rewards/PointManageView.h"
#include "Utilites/Network/JWRequest.h"
#include "ui/ViewController.h"

class VQAdvertiseApp;
class VQAdvertiseAppRequest;

class PointManageViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public PointManageCellDelegate {
 public:
  // The kinds of fixed rows (the cell's tag).
  enum ItemType { kArrive = 0, kArrive7 = 1, kEvaluate = 2, kFreePoints = 3 };
  static constexpr const char* kPointCellId = "pointCell";
  static constexpr const char* kAppCellId = "appCell";

  ~PointManageViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void dismiss();
  void updateTotalPointUI();
  void reloadData();
  void initItemList();
  void getAdvertiseApps();

  const std::vector<std::vector<int>>& itemList() const { return itemList_; }
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& appsList() const { return appsList_; }
  std::shared_ptr<PointManageView> pointView();

  // --- table ---
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void pointManageCellBtnClicked(PointManageCell& cell) override;
  // The app list's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  bool isAppsSection(int section) const;
  std::vector<std::vector<int>> itemList_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> appsList_;
  std::shared_ptr<VQAdvertiseAppRequest> appRequest_;
};
