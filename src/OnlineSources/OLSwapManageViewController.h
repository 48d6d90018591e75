#pragma once
// The chapter caching screen: one row per job of the caching queue, in the order of its
// record — the book's name, chapters done over the job's total, the state, a button that
// pauses, starts or retries the job and a progress bar — with a text when the queue is empty.
// Rows are deleted by swiping or in edit mode (the right bar button). The screen keeps the
// display awake while shown. Pushed (bPush: back pops) or presented in a navigation
// controller of its own (back dismisses it).
#include <memory>

#include "OnlineSources/OLBookSwapManager.h"
#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ProgressView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

class OLSwapManageCell : public ui::TableViewCell {
 public:
  OLSwapManageCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // Fills the row from a job read from the queue's record.
  void requestLayoutWithSwapStatus(const std::shared_ptr<OLBookSwapStatus>& status);
  // Pauses, starts or retries the row's job by its state.
  void controlBtnClicked();
  void updatedProgress(const base::Notification& note);
  void layoutSubviews() override;
  // Adds the row's views (once; the cell must be held by its shared_ptr by then).
  void setUpSubviews() override;
  void reset() {}

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& progressLabel() const { return progressLabel_; }
  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Button>& controlBtn() const { return controlBtn_; }
  const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<OLBookSwapStatus>& status() const { return status_; }

 private:
  void showProgress(int64_t done, int64_t total);
  bool pad_ = false;
  bool built_ = false;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> progressLabel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::Button> controlBtn_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::shared_ptr<OLBookSwapStatus> status_;
  base::Observation progressObservation_;
};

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
  void editClicked();
  void setRightButton();

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

  const std::shared_ptr<ui::Label>& noSwapLabel() const { return noSwapLabel_; }
  std::shared_ptr<ui::Button> editButton() const { return editButton_; }
  std::shared_ptr<ui::TableView> table();

 private:
  std::shared_ptr<ui::Label> noSwapLabel_;
  std::shared_ptr<ui::Button> editButton_;
  bool bPush_ = false;
  base::Observation finishedObservation_;
};
