#pragma once
// The about page: the application's icon, name and slogan over a table with the installed
// and the latest version; a tap on a newer latest version opens the update link. A down
// swipe or the back button pops it.
#include <memory>

#include "Utilites/Widgets/DrawDismissBaseViewController.h"
#include "ui/TableView.h"

class XRAboutView;

class XRAboutViewController : public DrawDismissBaseViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
 public:
  XRAboutViewController() = default;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Pops the page, animated.
  void dismiss() override;
  // Passes the value to the navigation controller's drag-back and drag-animation switches.
  void setNaviDrawAnimationOpen(bool open);

  std::shared_ptr<XRAboutView> aboutView() const;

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

 private:
  std::shared_ptr<XRAboutView> aboutView_;
};
