#pragma once
// The XR store, the drawer root's store while the store is under review: a segmented control
// with "Hot" (one relayed ranking as rows of cover tiles) and "Search" (a search bar whose
// results open the OL book list). The controller also holds a categories page over the
// maker's older catalogue (category tiles open XRBookStoreListViewController) and a newest-
// books page, which no control selects. Each page keeps its list and its end flag while the
// others show. XRBookStoreListViewController lists one category's books as tiles; a tapped
// book opens the downloadable-book page.
//
// A Hot answer that cannot be read ends the loading: an empty list then shows "暂无内容"
// instead of asking again at once (a pull-down asks again). Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Drawer/Stores/XR/XRBookListCell.h"
#include "Store/XRBookStoreBaseViewController.h"
#include "ui/SearchBar.h"
#include "ui/SegmentedControl.h"

class VQBookCategoryBookListRequest;
class VQBookCategorysRequest;
class VQBookListRequest;
class VQCategory;
class VQOLSearchRequest;
class VQOLZSRankBookListRequest;

// The strip over the store's table: the segmented control, and in search mode the search bar
// and the background button that puts the keyboard away.
class XRBookStoreView : public ui::View {
 public:
  static std::shared_ptr<XRBookStoreView> create(const gfx::Rect& frame);
  // The control's delegate and the bar's delegate.
  void setDelegate(const std::shared_ptr<ui::SegmentedControlDelegate>& control,
                   const std::shared_ptr<ui::SearchBarDelegate>& bar);
  void setBSearchMode(bool on);
  bool bSearchMode() const { return bSearchMode_; }
  void btnClick();
  void layoutSubviews() override;
  std::shared_ptr<ui::View> hitTest(gfx::Point point, const ui::Event* event) override;

  const std::shared_ptr<ui::SegmentedControl>& segmentedControl() const { return segment_; }
  const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<ui::Button>& backgroundButton() const { return bgButton_; }

 protected:
  explicit XRBookStoreView(const gfx::Rect& frame) : ui::View(frame) {}

 private:
  void build();
  std::shared_ptr<ui::SegmentedControl> segment_;
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::shared_ptr<ui::Button> bgButton_;
  bool bSearchMode_ = false;
};

class XRBookStoreViewController : public XRBookStoreBaseViewController,
                                  public XRBookListCellDelegate,
                                  public XRBookCategoryCellDelegate,
                                  public ui::SegmentedControlDelegate,
                                  public ui::SearchBarDelegate {
 public:
  enum Page : int64_t { kHot = 1, kCategories = 2, kNewest = 3, kSearch = 4 };
  static constexpr const char* kHotRankingId = "564547c694f1c6a144ec979b";

  XRBookStoreViewController();
  ~XRBookStoreViewController() override;

  bool bShowBack() const { return bShowBack_; }
  void setBShowBack(bool on) { bShowBack_ = on; }
  int64_t curType() const { return curType_; }
  std::shared_ptr<XRBookStoreView> storeView() const { return storeView_; }
  // The list of the page shown.
  const std::vector<std::shared_ptr<JWBaseDataObject>>& currentList() const;

  void loadView() override;
  void viewDidLoad() override;
  void doBack();
  void doSearch(const std::string& text);
  // Shows the page of a control index (0 Hot, 1 Search, 2 Categories), as a touch does.
  void segmentedViewControllerTouchedAtIndex(int index);
  void prepareDataArrayForTab(int64_t key);
  void storeEndFlag();
  void updateEndFlag();

  void loadmoreData() override;
  void refreshData() override;
  double dataCellHeight(const ui::IndexPath&) override { return curType_ == kCategories ? 126 : 160; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  bool shouldRetryRequest(const std::shared_ptr<JWRequest>&) override { return true; }
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  // The answers of the search and of the three lists (whose failures end in requestFailed).
  void searchCompleted(const std::shared_ptr<JWRequest>& request);
  void searchFailed(const std::shared_ptr<JWRequest>& request);
  void rankCompleted(const std::shared_ptr<JWRequest>& request);
  void categoryCompleted(const std::shared_ptr<JWRequest>& request);
  void listCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

  void xrBookListCellBookClickedAtIndex(XRBookListCell& cell, int64_t index) override;
  void xrBookCategoryCellCategoryClickedAtIndex(XRBookCategoryCell& cell, int64_t index) override;
  void segmentedControlTouchedAtIndex(ui::SegmentedControl& control, int index) override;
  void searchBarTextDidBeginEditing(ui::SearchBar& bar) override;
  void searchBarTextDidEndEditing(ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar& bar) override;

  const std::shared_ptr<VQOLZSRankBookListRequest>& rankRequest() const { return rankRequest_; }
  const std::shared_ptr<VQOLSearchRequest>& searchRequest() const { return searchRequest_; }

 private:
  std::vector<std::shared_ptr<JWBaseDataObject>>& list();
  // Shows the current list in the base's one section.
  void syncList();
  void endLoading();
  int64_t curType_ = kHot;
  int64_t curKey_ = 0;
  std::map<int64_t, std::vector<std::shared_ptr<JWBaseDataObject>>> lists_;
  bool bBookListEnd_ = false;
  bool bBookCategoryEnd_ = false;
  bool bBookNewEnd_ = false;
  bool bShowBack_ = true;
  std::shared_ptr<VQOLZSRankBookListRequest> rankRequest_;
  std::shared_ptr<VQBookCategorysRequest> categoryRequest_;
  std::shared_ptr<VQBookListRequest> listRequest_;
  std::shared_ptr<VQOLSearchRequest> searchRequest_;
  std::shared_ptr<XRBookStoreView> storeView_;
};

class XRBookStoreListViewController : public XRBookStoreBaseViewController, public XRBookListCellDelegate {
 public:
  ~XRBookStoreListViewController() override;
  const std::shared_ptr<VQCategory>& category() const { return category_; }
  void setCategory(std::shared_ptr<VQCategory> category) { category_ = std::move(category); }
  const std::vector<std::shared_ptr<JWBaseDataObject>>& books() const { return books_; }

  void viewDidLoad() override;
  void doBack();
  void loadmoreData() override;
  void refreshData() override;
  bool shouldRetryRequest(const std::shared_ptr<JWRequest>&) override { return true; }
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return 160; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void xrBookListCellBookClickedAtIndex(XRBookListCell& cell, int64_t index) override;

 private:
  void syncList();
  std::shared_ptr<VQCategory> category_;
  std::vector<std::shared_ptr<JWBaseDataObject>> books_;
  std::shared_ptr<VQBookCategoryBookListRequest> request_;
};
