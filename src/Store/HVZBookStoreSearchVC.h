/*
 * Declares the keyword cell, the view that owns the hot table and the controller that joins them.
 * The cell reports button taps through HVZBookStoreSearchCellDelegate, which the controller
 * implements next to its table and text-field delegates. Both tables read their rows from the
 * controller's optionals, where an empty optional means no answer yet and differs from an empty
 * list. The three requests stay held as shared pointers until they are replaced, cancelled or
 * dropped.
 */
#pragma once
// The catalogue search: the server's hot keywords as a cloud of buttons, suggestions while the
// user types (none while an input method is still composing), and the search itself, whose
// results open as a list. Emptying the field drops the suggestions and the suggestion request
// under way, so a late answer never brings them back. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilites/Network/JWRequest.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

// These are only declared here; the request members are used in the source file alone.
class VQOLHotKeysRequest;
class VQOLSuggestListRequest;
class VQOLSearchRequest;

// Implemented by the controller. The cell holds it weakly.
class HVZBookStoreSearchCellDelegate {
 public:
  virtual ~HVZBookStoreSearchCellDelegate() = default;
  virtual void doSearchWithHotKey(const std::string& key) = 0;
};

class HVZBookStoreSearchCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  void configHotTitle(const std::vector<std::string>& titles);
  // The height configHotTitle's layout needs: the last line's y + 42 (100 for no keyword).
  static double calculateCellHeightWithTitles(const std::vector<std::string>& titles);
  void searchBtn(const std::string& title);
  // The cell never keeps its delegate alive.
  void setDelegate(std::weak_ptr<HVZBookStoreSearchCellDelegate> d) { delegate_ = std::move(d); }
  // The buttons are in the same order as the titles given to configHotTitle.
  const std::vector<std::shared_ptr<ui::Button>>& keyButtons() const { return buttons_; }

 private:
  std::shared_ptr<ui::Label> title_, empty_;
  std::shared_ptr<ui::View> line_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::weak_ptr<HVZBookStoreSearchCellDelegate> delegate_;
};

class HVZBookStoreSearchView : public ui::View {
 public:
  // The view's table registers HVZBookStoreSearchCell under this identifier, and the controller
  // dequeues the hot row with it.
  static constexpr const char* kCellIdentifier = "hvzBookStoreSearchCellIdentifier";
  static std::shared_ptr<HVZBookStoreSearchView> create(const gfx::Rect& frame);
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }
  // The same object becomes both delegate and data source, so D must be both. It needs table_,
  // which only create builds.
  template <class D>
  void setDelegate(const std::shared_ptr<D>& d) {
    table_->setDelegate(d);
    table_->setDataSource(d);
  }
  void reloadData() { table_->reloadData(); }

 protected:
  // Protected so that create, which also makes the table, is the only way to build one.
  explicit HVZBookStoreSearchView(const gfx::Rect& frame) : View(frame) {}

 private:
  std::shared_ptr<ui::TableView> table_;
};

class HVZBookStoreSearchVC : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public ui::TextFieldDelegate,
                             public HVZBookStoreSearchCellDelegate {
 public:
  // Plain suggestion cells are registered and dequeued under this identifier.
  static constexpr const char* kResultCellIdentifier = "ResultListCellIdentifier";
  ~HVZBookStoreSearchVC() override;

  void loadView() override;
  void viewDidLoad() override;
  void configNavTitleView();
  void doBack();
  void getHotKeys();
  void showSuggestList(const std::string& text);
  void doSearch(const std::string& text);
  // A keyword tap searches through the same path as the return key.
  void doSearchWithHotKey(const std::string& key) override { doSearch(key); }
  void textFieldTextDidChange(ui::TextField& field);
  bool textFieldShouldReturn(ui::TextField& field) override;
  void showResultTableView();
  void removeResultTableView();

  const std::optional<std::vector<std::string>>& hotKeys() const { return hotKeys_; }
  const std::optional<std::vector<std::string>>& suggestList() const { return suggestList_; }
  const std::shared_ptr<ui::TableView>& suggestTable() const { return suggestTable_; }
  const std::shared_ptr<ui::TextField>& searchField() const { return field_; }
  const std::shared_ptr<VQOLSuggestListRequest>& suggestRequest() const { return suggestRequest_; }
  std::shared_ptr<HVZBookStoreSearchView> searchView();

  // The answers of the hot keys, the suggestions and the search; any failure ends in requestFailed.
  void hotKeysCompleted(const std::shared_ptr<JWRequest>& request);
  void suggestCompleted(const std::shared_ptr<JWRequest>& request);
  void searchCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

 private:
  // Used to hand this controller out as delegate and request target.
  std::shared_ptr<HVZBookStoreSearchVC> self();

  std::shared_ptr<VQOLHotKeysRequest> hotRequest_;
  std::shared_ptr<VQOLSuggestListRequest> suggestRequest_;
  std::shared_ptr<VQOLSearchRequest> searchRequest_;
  // Empty until a hot-keyword answer brings a non-null list.
  std::optional<std::vector<std::string>> hotKeys_;
  std::optional<std::vector<std::string>> suggestList_;
  // Non-null from the first suggestion answer until removeResultTableView.
  std::shared_ptr<ui::TableView> suggestTable_;
  std::shared_ptr<ui::TextField> field_;
};
