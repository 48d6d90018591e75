#pragma once
// The recommended-apps page (the software centre): the house ads of slot 0 as rows with icon,
// name, description and a "new" badge. Listing counts an impression of every row; a tap opens
// the app's store sheet or link, marks it clicked and counts a click. A failed load offers a
// retry. Main thread.
#include <memory>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class VQAdvertiseApp;
class VQAdvertiseAppRequest;

class AppCenterViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "appcell";
  static constexpr double kRowHeight = 80;
  ~AppCenterViewController() override;

  void viewDidLoad() override;
  void getApps();
  void doBack();
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps() const { return apps_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // The app list's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  std::vector<std::shared_ptr<VQAdvertiseApp>> apps_;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<VQAdvertiseAppRequest> request_;
};
