#pragma once
// The drawer settings' "User Feedback" menu: two rows, the feedback page and the wish-book
// page. Closes by its back button or a downward swipe.
#include "Utilites/Widgets/DrawDismissBaseViewController.h"
#include "ui/TableView.h"

class XRUserFeedBackViewController : public DrawDismissBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
 public:
  void viewDidLoad() override;
  void dismiss() override;

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int) override { return 30; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

 private:
  std::shared_ptr<ui::TableView> tableView_;
};
