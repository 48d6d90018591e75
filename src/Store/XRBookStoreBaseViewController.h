#pragma once
// The base of the store's paged book lists: a table (MCTableView, with the pull-down refresh
// header and the pull-up load-more footer) over the rows of `dataArray`, a placeholder row
// while an empty list loads ("LoadMorCell") or when it stayed empty ("NonContentCell"), a
// retry alert when a request fails, and at most one native ad row among the books. A subclass
// gives the data and the cells through the hooks below. Main thread.
//
// With bMutiSection the rows come in sections (sectionArray, one list per section) headed by
// titleForHeaderInSection; an empty list still shows its one placeholder row in one section.
//
// A list never loses its first page: drawing the placeholder row starts a load only while no
// load runs. Every answer and every failure ends the loading state of the pull areas.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Ads/VQAdDelegate.h"
#include "OnlineSources/Records/ZSBook.h"
#include "Utilites/Network/JWRequest.h"
#include "Utilites/Widgets/MCTableView.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"

class VQAdvertiseApp;

class XRBookStoreBaseView : public ui::View {
 public:
  static std::shared_ptr<XRBookStoreBaseView> create(const gfx::Rect& frame);
  const std::shared_ptr<MCTableView>& tableView() const { return tableView_; }
  // The table's delegate, data source and refresh delegate (not retained).
  template <class D>
  void setDelegate(const std::shared_ptr<D>& d) {
    tableView_->setDelegate(d);
    tableView_->setDataSource(d);
    tableView_->setRefreshTableDelegate(d);
  }
  // Points of the view's top the table leaves to the navigation bar.
  void setTopInset(double inset);
  // Points of the view's bottom the table leaves to a tab bar over it.
  void setBottomInset(double inset);
  void layoutSubviews() override;

 protected:
  explicit XRBookStoreBaseView(const gfx::Rect& frame) : View(frame) {}

 private:
  std::shared_ptr<MCTableView> tableView_;
  double topInset_ = 0;
  double bottomInset_ = 0;
};

// The spinner row of an empty list that is loading.
class XRBookStoreLoadmoreCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  // "Loading more...", spinner running.
  void startLoading();
  // "Loading failed", spinner stopped.
  void stopLoading();
  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};

// The row of a list that stayed empty: "暂无内容".
class XRBookStoreNoContentCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  std::string noContentText() { return textLabel()->text(); }
  void setNoContentText(const std::string& text) { textLabel()->setText(text); }
};

class XRBookStoreBaseViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public RefreshTableDelegate,
                                      public JWRequestDelegate,
                                      public VQAdDelegate {
 public:
  static constexpr const char* kLoadMoreCellIdentifier = "LoadMorCell";
  static constexpr const char* kNoContentCellIdentifier = "NonContentCell";
  static constexpr double kExtraCellHeight = 61;
  static constexpr double kTriggerDelay = 0.5;

  ~XRBookStoreBaseViewController() override;

  // --- hooks of a subclass ---
  virtual void loadmoreData() {}
  virtual void refreshData() {}
  virtual std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& /*tableView*/,
                                                                    const ui::IndexPath& /*indexPath*/) {
    return nullptr;
  }
  virtual double dataCellHeight(const ui::IndexPath& /*indexPath*/) { return 0; }
  virtual double extraCellHeight() { return kExtraCellHeight; }
  virtual void dataSelectActionAtIndexPath(const ui::IndexPath& /*indexPath*/) {}
  // The header of a section when bMutiSection (none in the base).
  virtual std::string titleForHeaderInSection(int /*section*/) { return {}; }
  void requestCompleted(const std::shared_ptr<JWRequest>& /*request*/) override {}
  // Ends the loading state, switches the placeholder to its failed state and, when
  // shouldRetryRequest answers YES, offers "连接失败" / "加载列表数据失败。" with "取消" and "重试".
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;
  virtual bool shouldRetryRequest(const std::shared_ptr<JWRequest>& /*request*/) { return true; }
  // A screen cancels every request it replaces or drops, so a failed request that was not
  // cancelled since (JWRequest::cancelled) is still the one the screen holds.
  virtual void retryRequest(const std::shared_ptr<JWRequest>& /*request*/) {}
  virtual void doNotRetryRequest(const std::shared_ptr<JWRequest>& /*request*/) { isLoadingmore_ = false; }
  std::shared_ptr<ui::ViewController> presentVCforModel() override;

  // --- operations for a subclass ---
  void startLoadmoreTableViewData();
  void startRefreshTableViewData();
  void finishLoadmoreTableViewData();
  void finishRefreshTableViewData();
  // The placeholder row (row 0 of section 0), when shown, switches to "Loading failed".
  void stopLoadmoreCell();
  // Inserts the ad row into dataArray when it is due (no table call).
  void addNativeAdToDataArray();
  std::shared_ptr<MCTableView> tableView();
  // A 200 x 34 label (clear, white bold system font 20, shrinking to fit, centred) as the
  // navigation title view, in place of any earlier one.
  void setControllerTitle(const std::string& title);
  // The text of the navigation title view.
  std::string controllerTitle();

  // --- state ---
  std::vector<std::shared_ptr<ZSBook>>& dataArray() { return dataArray_; }
  // The sections of a list in bMutiSection mode.
  using Section = std::vector<std::shared_ptr<JWBaseDataObject>>;
  std::vector<Section>& sectionArray() { return sectionArray_; }
  bool bMutiSection() const { return bMutiSection_; }
  void setBMutiSection(bool v) { bMutiSection_ = v; }
  bool isEnd() const { return isEnd_; }
  void setIsEnd(bool v) { isEnd_ = v; }
  bool isLoadingmore() const { return isLoadingmore_; }
  int64_t itemNumPerLine() const { return itemNumPerLine_; }
  void setItemNumPerLine(int64_t n) { itemNumPerLine_ = n < 1 ? 1 : n; }
  bool bShouldLoadFirst() const { return bShouldLoadFirst_; }
  void setBShouldLoadFirst(bool v);
  bool bSupportNativeAd() const { return bSupportNativeAd_; }
  void setBSupportNativeAd(bool v) { bSupportNativeAd_ = v; }
  bool bNativeAdAdded() const { return bNativeAdAdded_; }
  const std::shared_ptr<VQAdvertiseApp>& vqAdData() const { return vqAdData_; }

  // --- view controller ---
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- table ---
  int numberOfSectionsInTableView(ui::TableView& tableView) override;
  std::string tableViewTitleForHeaderInSection(ui::TableView& tableView, int section) override;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

  // --- pull areas ---
  void refreshTableDidTriggerRefresh(long position) override;
  bool refreshTableDataSourceIsLoading(ui::View&) override { return isLoadingmore_; }
  std::optional<double> refreshTableDataSourceLastUpdated(ui::View&) override;

  // --- native ad ---
  void loadNativeAd();
  void prepareNativeAd();
  void vqAdClicked();
  void adVQInitFinish() override {}
  void adsVQNativeLoadSuccess() override;
  void adsVQInterstitialAdPresent() override {}
  void adsVQInterstitialAdDidDismiss() override {}
  bool adsVQInterstitialAdDidExpireAd() override { return true; }
  void adsVQInterstitialAdClosed(bool) override {}

  // The ad row of an ad record: a ZSBook (or subclass T) marked bAd.
  template <class T = ZSBook>
  static std::shared_ptr<T> adRowFor(const VQAdvertiseApp& ad);
  // The ad row's place: 1 in a list of fewer than 4 records, else 2.
  static size_t adRowIndex(size_t count) { return count < 4 ? 1 : 2; }
  static bool storeNativeAdOn();

 protected:
  XRBookStoreBaseViewController() = default;
  std::shared_ptr<XRBookStoreBaseViewController> baseSelf();
  bool isLoadingmore_ = false;

 private:
  size_t dataRowCount() const;
  size_t rowCountOf(size_t records) const;
  // Whether the list holds no record (in any section).
  bool isListEmpty() const;

  std::vector<std::shared_ptr<ZSBook>> dataArray_;
  std::vector<Section> sectionArray_;
  bool bMutiSection_ = false;
  bool isEnd_ = false;
  int64_t itemNumPerLine_ = 1;
  std::shared_ptr<VQAdvertiseApp> vqAdData_;
  bool bNativeAdAdded_ = false;
  bool bShouldLoadFirst_ = true;
  bool bSupportNativeAd_ = false;
};

std::shared_ptr<ZSBook> makeStoreAdRow(const VQAdvertiseApp& ad, std::shared_ptr<ZSBook> row);

template <class T>
std::shared_ptr<T> XRBookStoreBaseViewController::adRowFor(const VQAdvertiseApp& ad) {
  auto row = std::make_shared<T>();
  makeStoreAdRow(ad, row);
  return row;
}
