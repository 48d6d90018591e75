#pragma once
// The contact page: two sections of two rows (social account, testers' group, business
// e-mail, web site); a tap on the web site row opens the site outside the application.
#include <memory>
#include <string>

#include "ui/TableView.h"
#include "ui/ViewController.h"

class ContactUsViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
 public:
  // Our own contact values.
  static constexpr const char* kWeiboAccount = "@Pelmaro阅读";
  static constexpr const char* kTestingGroup = "204800";
  static constexpr const char* kBusinessMail = "bd@pelmaro.example.org";
  static constexpr const char* kWebsiteHost = "www.pelmaro.example.org";
  static constexpr const char* kWebsiteURL = "http://www.pelmaro.example.org";

  ContactUsViewController() = default;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Pops the page, animated.
  void doBack();

  std::shared_ptr<ui::TableView> tableView() const;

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
  std::shared_ptr<ui::TableView> table_;
};
