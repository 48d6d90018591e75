#pragma once
// The settings tab: a grouped table of short rows — keep the screen awake while reading, the
// help page (only while the store-review switch is on; its link comes from the maker's
// house-ad list of slot 40), the chapter caching screen, rating the application, the welcome
// tutorial, the disclaimer and the about page. Every page it opens is pushed onto the tab
// root's navigation stack. Main thread.
#include <memory>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ui {
class Control;
class NavigationController;
class Switch;
}  // namespace ui
class HVZSettingView;
class VQAdvertiseAppRequest;

class HVZSettingVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // The rows, by item number.
  enum Item : int {
    kItemScreenNoFade = 0,
    kItemHelp = 1,
    kItemDisclaimer = 2,
    kItemReview = 3,
    kItemWelcome = 4,
    kItemAbout = 5,
    kItemSwapping = 6,
  };
  static constexpr int64_t kHelpAdType = 40;
  static constexpr const char* kHelpFailedMessage = "使用帮助连接获取失败，请保持网络畅通，重新点击获取";
  static const char* titleOfItem(int item);

  HVZSettingVC();
  ~HVZSettingVC() override;

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const { return nav_.lock(); }

  void loadView() override;
  void viewDidLoad() override;
  void initMenuItemList();
  const std::vector<std::vector<int>>& dataArr() const { return dataArr_; }
  std::shared_ptr<ui::TableView> tableView();

  // --- table ---
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;

  // --- the help link ---
  // The help link's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);
  const std::shared_ptr<VQAdvertiseAppRequest>& helpRequest() const { return request_; }

  // --- row actions ---
  void brightnessSwitchAction(ui::Switch& sender);
  void userGuideAction();
  void declareResponsibility();
  void reviewAppAction();
  void showWelcome();
  void showSwapping();
  void aboutAppAction();

  // The store addresses of the rating row: the product page of "store_app_id", or on systems
  // before 7.0 the review page of "store_review_app_id".
  static std::string reviewURL();

 private:
  void switchChanged(ui::Control& control);
  void showHelpFailed();
  void push(std::shared_ptr<ui::ViewController> controller);

  std::vector<std::vector<int>> dataArr_;
  std::shared_ptr<VQAdvertiseAppRequest> request_;
  std::weak_ptr<ui::NavigationController> nav_;
};
