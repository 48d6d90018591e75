#pragma once
// The chapter caching screen (least form): one row per job of the caching queue, in the order
// of its record — the book's name, the chapters asked for and the state — with a text when the
// queue is empty. A row can be deleted by swiping. The screen keeps the display awake while it
// is shown. Pushed (bPush: back pops) or presented in a navigation controller of its own.
#include <memory>

#include "base/Notifications.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class OLSwapManageViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "swapCell";

  bool bPush() const { return bPush_; }
  void setBPush(bool on) { bPush_ = on; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void dismiss();
  void reloadView();

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 62; }

  const std::shared_ptr<ui::Label>& noSwapLabel() const { return noSwapLabel_; }

 private:
  std::shared_ptr<ui::TableView> table();
  std::shared_ptr<ui::Label> noSwapLabel_;
  bool bPush_ = false;
  base::Observation finishedObservation_;
};
