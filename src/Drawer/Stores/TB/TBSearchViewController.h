#pragma once
// The search of the TB and OL stores: the hot words of the maker's server, suggestions while
// typing (a table over a dimmed layer, rows in the TB colours) and a search whose results open
// the OL book list on the stack handed over by the store root. The view moves the search bar
// down while the user types (edit mode). TBSearchListViewController is a plain list of found
// books whose rows go onto the shelf at a tap. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawer/Stores/OL/OLBookStoreSearchViewController.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Notifications.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class VQOLBook;
class VQOLHotKeysRequest;
class VQOLSearchRequest;
class VQOLSuggestListRequest;

class TBSearchView : public OLBookStoreSearchView {
 public:
  static std::shared_ptr<TBSearchView> create(const gfx::Rect& frame);
  void setDelegate(const std::shared_ptr<OLBookStoreSearchViewDelegate>& delegate);
  void setEditMode(bool on);
  bool editMode() const { return editMode_; }
  void showSuggestList(bool show);
  void reloadSuggestList();
  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& topBackView() const { return topBackView_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<ui::TableView>& suggestTable() const { return suggestTable_; }

 protected:
  explicit TBSearchView(const gfx::Rect& frame) : OLBookStoreSearchView(frame) {}
  void build() override;

 private:
  std::shared_ptr<ui::View> topBackView_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<ui::TableView> suggestTable_;
  bool editMode_ = false;
};

class TBSearchViewController : public ui::ViewController, public OLBookStoreSearchViewDelegate {
 public:
  ~TBSearchViewController() override;

  int64_t queryType() const { return queryType_; }
  void setQueryType(int64_t type) { queryType_ = type; }
  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  std::shared_ptr<ui::NavigationController> navController() const;
  std::shared_ptr<TBSearchView> searchView() const { return searchView_; }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void bookStoreDismiss();
  void getHotKeys();
  void freshClick() override { getHotKeys(); }
  void doSearch(const std::string& text);

  const std::vector<std::string>& hotKeys() const { return hotKeys_; }
  const std::vector<std::string>& suggestList() const { return suggestList_; }
  const std::shared_ptr<VQOLSearchRequest>& searchRequest() const { return searchRequest_; }
  const std::shared_ptr<VQOLSuggestListRequest>& suggestListRequest() const { return suggestListRequest_; }
  const std::shared_ptr<VQOLHotKeysRequest>& hotKeysRequest() const { return hotKeysRequest_; }

  // Search bar.
  void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override;
  void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;
  void keyItemsViewItemClickWithItem(KeyItemsView& view, const std::string& item) override;

  // Tables: the hot words (tag 100) and the suggestions.
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // The answers of the search, the suggestions and the hot keys; any failure ends in requestFailed.
  void searchCompleted(const std::shared_ptr<JWRequest>& request);
  void suggestListCompleted(const std::shared_ptr<JWRequest>& request);
  void hotKeysCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  void showBusy(bool dim, bool overNav);
  // Shows or hides the navigation bar (animated); the search view follows it: below the bars
  // while it shows, from the top of the page (its search bar just under the status bar) while
  // it is hidden.
  void setNavBarShown(bool shown);
  std::vector<std::string> suggestList_;
  std::vector<std::string> hotKeys_;
  int64_t queryType_ = 10;
  std::shared_ptr<VQOLSearchRequest> searchRequest_;
  std::shared_ptr<VQOLSuggestListRequest> suggestListRequest_;
  std::shared_ptr<VQOLHotKeysRequest> hotKeysRequest_;
  std::optional<std::string> lColorHex_;
  std::weak_ptr<ui::NavigationController> nav_;
  std::shared_ptr<TBSearchView> searchView_;
  base::Observation dismissObservation_;
};

class TBSearchListViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  using Books = std::vector<std::shared_ptr<VQOLBook>>;
  const Books& bookArray() const { return bookArray_; }
  void setBookArray(Books books) { bookArray_ = std::move(books); }
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(std::string title) { navTitle_ = std::move(title); }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  void viewDidLoad() override;
  void doBack();
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  Books bookArray_;
  std::string navTitle_;
  std::optional<std::string> lColorHex_;
  std::shared_ptr<ui::TableView> tableView_;
};
