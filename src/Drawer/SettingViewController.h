/*
 * Declares the settings controller, which serves as its own table's data source and delegate and
 * also receives the outcome of the JWRequest it holds in _request. The table's content is
 * described by _menuItemList, an outer list of sections whose inner lists hold Kind values. Row
 * and footer heights are fixed inline. The two tag constants give the two switches distinct
 * numbers.
 */
#pragma once
// The drawer edition's settings page: a grouped table of help (from the maker's server),
// keep-the-screen-awake, rating, the welcome tutorial and about; two row kinds (feedback,
// coloured store lists with their themes) are kept for lists that hold them.
#include <memory>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class VQAdvertiseAppRequest;

class SettingViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public JWRequestDelegate {
 public:
  // The enumerators are int64_t so they fit directly in the inner vectors of _menuItemList. Any
  // list already holding these numbers depends on them keeping their values.
  enum Kind : int64_t {
    kAbout = 0,
    kWelcome = 1,
    kRate = 2,
    kFeedback = 3,
    kHelp = 4,
    kMutiColor = 5,
    kScreenNoFade = 6
  };
  // The two tags must stay distinct from each other, so the Switch passed to switchChanged can be
  // told apart by its tag.
  static constexpr int kMutiColorSwitchTag = 10001;
  static constexpr int kScreenNoFadeSwitchTag = 10002;

  SettingViewController() = default;
  ~SettingViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void dismiss();
  void initMenuItemList();
  void switchChanged(ui::Switch& sender);

  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // Every row is 44 points high and every section footer 10, whatever the row's kind.
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, int) override { return 10; }

  // These accessors return references into the controller, valid only while it lives.
  const std::vector<std::vector<int64_t>>& menuItemList() const { return _menuItemList; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<VQAdvertiseAppRequest>& request() const { return _request; }

 private:
  void startHelpRequest();
  void showHelpFailure();
  void cancelRequest();

  // Outer vector per table section, inner vector per row, each entry a Kind value.
  std::vector<std::vector<int64_t>> _menuItemList;
  // Held as a member so the request stays alive while this controller waits as its delegate.
  std::shared_ptr<VQAdvertiseAppRequest> _request;
  std::shared_ptr<ui::TableView> tableView_;
};
