#pragma once
// The XR search in two sources: the maker's older catalogue (the only one a user reaches: the
// source switch is built but not placed) and the YS service, with suggestions while typing for
// YS. The search field and a cancel button sit in the navigation bar; while the screen shows,
// the drawer root hides its shelf button. A catalogue row opens the downloadable-book page, a
// YS row the YS book page. YS results come page by page, at most min(totalPage, 10) pages.
//
// A catalogue answer ends the list: the search asks no further page, so the footer never
// waits for one. A failure stops the busy indicator and leaves the list as it was. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Store/XRBookStoreBaseViewController.h"
#include "base/Notifications.h"
#include "ui/TextField.h"

class VQBookSearchRequest;
class YSBookSearchList;
class YSSearchRequest;
class YSSearchSuggestRequest;

// The two-tab source switch: type 1 the catalogue, type 2 YS. A tap on the other tab makes it
// current and tells the delegate.
class XRSourceSwitchView : public ui::View {
 public:
  static std::shared_ptr<XRSourceSwitchView> create(const gfx::Rect& frame);
  void setTitles(const std::string& first, const std::string& second);
  int64_t curType() const { return curType_; }
  void setCurType(int64_t type);
  void setDelegate(std::function<void(int64_t type)> clicked) { clicked_ = std::move(clicked); }
  void layoutSubviews() override;

 protected:
  explicit XRSourceSwitchView(const gfx::Rect& frame) : ui::View(frame) {}

 private:
  std::shared_ptr<ui::Button> buttons_[2];
  int64_t curType_ = 1;
  std::function<void(int64_t)> clicked_;
};

class XRSearchBar : public ui::View {
 public:
  static std::shared_ptr<XRSearchBar> create(const gfx::Rect& frame);
  void setDelegate(std::weak_ptr<ui::TextFieldDelegate> d);
  void showKeyboard();
  void hideKeyboard();
  std::string searchText() const;
  void setText(const std::string& text);
  void setPlaceHoder(const std::string& text);
  void layoutSubviews() override;
  const std::shared_ptr<ui::TextField>& textField() const { return field_; }

 protected:
  explicit XRSearchBar(const gfx::Rect& frame) : ui::View(frame) {}

 private:
  std::shared_ptr<ui::ImageView> tip_;
  std::shared_ptr<ui::TextField> field_;
};

class XRSearchView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static std::shared_ptr<XRSearchView> create(const gfx::Rect& frame);

  // 0: the catalogue (switch on type 1), 1: YS (type 2).
  int64_t curSearchType() const;
  void setSearchQueryBlock(std::function<void(const std::string&)> block) { queryBlock_ = std::move(block); }
  void setSuggestArray(std::vector<std::string> words) { suggestArray_ = std::move(words); }
  const std::vector<std::string>& suggestArray() const { return suggestArray_; }
  // Reloads the suggestions and shows them when there are any.
  void reloadSuggest();
  void hideSuggest();
  void showNoResoultView(bool show);
  void postTouchNotification();
  void layoutSubviews() override;

  const std::shared_ptr<XRSourceSwitchView>& sourceSwitch() const { return switch_; }
  const std::shared_ptr<ui::TableView>& suggestTable() const { return suggestTable_; }
  const std::shared_ptr<ui::Label>& noResultLabel() const { return noResult_; }

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  // Touches pass through to the result table below except on the suggestions.
  std::shared_ptr<ui::View> hitTest(gfx::Point point, const ui::Event* event) override;

 protected:
  explicit XRSearchView(const gfx::Rect& frame) : ui::View(frame) {}

 private:
  void build();
  std::shared_ptr<XRSourceSwitchView> switch_;
  std::shared_ptr<ui::TableView> suggestTable_;
  std::shared_ptr<ui::Label> noResult_;
  std::vector<std::string> suggestArray_;
  std::function<void(const std::string&)> queryBlock_;
};

class XRSearchViewController : public XRBookStoreBaseViewController, public ui::TextFieldDelegate {
 public:
  static constexpr int64_t kMaxYsPages = 10;
  XRSearchViewController();
  ~XRSearchViewController() override;

  std::shared_ptr<XRSearchView> searchView() const { return searchView_; }
  const std::shared_ptr<XRSearchBar>& searchBar() const { return searchBar_; }
  int64_t ysPageNum() const { return ysPageNum_; }
  const std::vector<std::shared_ptr<JWBaseDataObject>>& currentList() const;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void doSearch(const std::string& query);
  void doBack();
  void textChanged();
  void showKeyboard();
  void hideKeyboard();
  void prepareDataArrayForTab(int64_t key);

  bool textFieldShouldReturn(ui::TextField& field) override;
  // The source switch's tap: 1 the catalogue, 2 YS.
  void sourceTypeClicked(int64_t type);

  void loadmoreData() override;
  void refreshData() override;
  double dataCellHeight(const ui::IndexPath&) override { return 74; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  bool shouldRetryRequest(const std::shared_ptr<JWRequest>&) override { return false; }
  // The answers of the suggestions and of the two searches (whose failures end in requestFailed).
  void suggestCompleted(const std::shared_ptr<JWRequest>& request);
  void suggestFailed(const std::shared_ptr<JWRequest>& request);
  void ysSearchCompleted(const std::shared_ptr<JWRequest>& request);
  void vqSearchCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

  const std::shared_ptr<YSSearchRequest>& ysSearchRequest() const { return ysSearchRequest_; }
  const std::shared_ptr<YSSearchSuggestRequest>& suggestRequest() const { return suggestRequest_; }
  const std::shared_ptr<VQBookSearchRequest>& vqSearchRequest() const { return vqSearchRequest_; }

 private:
  std::vector<std::shared_ptr<JWBaseDataObject>>& list();
  void syncList();
  void sendYsSearch();
  void setShelfButtonShown(bool shown);
  std::shared_ptr<XRSearchBar> searchBar_;
  std::shared_ptr<ui::Button> cancelButton_;
  std::shared_ptr<YSSearchSuggestRequest> suggestRequest_;
  std::shared_ptr<YSSearchRequest> ysSearchRequest_;
  std::shared_ptr<VQBookSearchRequest> vqSearchRequest_;
  std::shared_ptr<YSBookSearchList> lastYsPage_;
  int64_t ysPageNum_ = 1;
  int64_t vqPageNum_ = 1;
  std::string ysQuery_;
  std::string vqQuery_;
  int64_t curKey_ = 0;
  std::map<int64_t, std::vector<std::shared_ptr<JWBaseDataObject>>> lists_;
  std::shared_ptr<XRSearchView> searchView_;
  base::Observation textObservation_;
  base::Observation touchObservation_;
};
