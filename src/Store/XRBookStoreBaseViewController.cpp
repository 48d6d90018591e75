/*
 * Base of the book-store list screens: a table inside XRBookStoreBaseView with a pull-to-refresh
 * area, a load-more area, a placeholder row while the list is empty and an optional native-ad row.
 * Records sit in dataArray_, or per section in sectionArray_ when bMutiSection_ is set, with
 * itemNumPerLine_ records per table row. Pull triggers are delayed, then call startRefresh or
 * startLoadmore, which set isLoadingmore_ and call the refreshData or loadmoreData hooks. The
 * finish methods and requestFailed clear the flag and stop the pull areas.
 */
#include "Store/XRBookStoreBaseViewController.h"

#include <algorithm>
#include <cmath>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Ads/XRNativeManagement.h"
#include "Utilites/JWImageCacheManager.h"
#include "Store/StoreLook.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/RunLoop.h"
#include "gfx/Font.h"
#include "svc/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

// ------------------------------------------------------------------------ view and cells

std::shared_ptr<XRBookStoreBaseView> XRBookStoreBaseView::create(const gfx::Rect& frame) {
  std::shared_ptr<XRBookStoreBaseView> view(new XRBookStoreBaseView(frame));
  // The table starts at the full bounds; layoutSubviews then trims it by the insets.
  view->tableView_ = MCTableView::create({}, ui::TableViewStyle::Plain);
  view->tableView_->setBackgroundColor(storeHex("f5f1ec"));
  view->tableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view->tableView_->setFrame(view->bounds());
  view->addSubview(view->tableView_);
  return view;
}

void XRBookStoreBaseView::setTopInset(double inset) {
  topInset_ = inset;
  setNeedsLayout();
}

void XRBookStoreBaseView::setBottomInset(double inset) {
  bottomInset_ = inset;
  setNeedsLayout();
}

void XRBookStoreBaseView::layoutSubviews() {
  View::layoutSubviews();
  const gfx::Rect b = bounds();
  // The table is moved down by topInset_ and shortened by both insets, never below zero. Example:
  // a height of 600 with insets of 64 and 49 gives a table starting at y 64 and 487 high.
  tableView_->setFrame(
      {b.origin.x, b.origin.y + topInset_, b.size.width, std::max(0.0, b.size.height - topInset_ - bottomInset_)});
}

void XRBookStoreLoadmoreCell::setUpSubviews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  statusLabel_ = std::make_shared<ui::Label>();
  statusLabel_->setFont(gfx::Font::systemFont(15));
  statusLabel_->setTextColor(gfx::Color::black());
  statusLabel_->setBackgroundColor(gfx::Color::clear());
  statusLabel_->setTextAlignment(gfx::TextAlignment::Left);
  contentView()->addSubview(statusLabel_);
  activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  contentView()->addSubview(activityView_);
  // A new cell starts in the loading state; stopLoading switches it to the failure text.
  startLoading();
}

void XRBookStoreLoadmoreCell::startLoading() {
  statusLabel_->setText(base::Bundle::localizedString("Loading more..."));
  activityView_->startAnimating();
}

void XRBookStoreLoadmoreCell::stopLoading() {
  statusLabel_->setText(base::Bundle::localizedString("Loading failed"));
  activityView_->stopAnimating();
}

void XRBookStoreLoadmoreCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const gfx::Size size = contentView()->bounds().size;
  // The 20-point spinner, a 15-point gap and the 105-point label are centred as one group.
  // Example: a width of 320 puts the spinner at x 90 and the label at x 125.
  const double groupWidth = 20 + 15 + 105;
  const double x = std::round((size.width - groupWidth) / 2);
  const double y = std::round((size.height - 20) / 2);
  activityView_->setFrame({x, y, 20, 20});
  statusLabel_->setFrame({x + 35, y, 105, 20});
}

void XRBookStoreNoContentCell::setUpSubviews() {
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  auto label = textLabel();
  label->setFont(gfx::Font::systemFont(15));
  label->setTextColor(gfx::Color::black());
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextAlignment(gfx::TextAlignment::Center);
  // Placeholder text for a list that finished loading with no records.
  label->setText("暂无内容");
}

// ------------------------------------------------------------------------ controller

std::shared_ptr<ZSBook> makeStoreAdRow(const VQAdvertiseApp& ad, std::shared_ptr<ZSBook> row) {
  // The ad row reuses the book record: it has no author, is marked as an ad, takes the ad's name
  // as title and its first extra info (or empty) as intro. Its icon is whatever the image cache
  // holds under the name made from the cover URL.
  row->setAuthor("");
  row->setBAd(true);
  row->setTitle(ad.name());
  row->setShortIntro(ad.extInfo1().value_or(""));
  row->setCover(ad.coverURL());
  row->setAdIcon(JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(ad.coverURL())));
  return row;
}

// Delayed triggers scheduled against this controller that have not run yet are cancelled.
XRBookStoreBaseViewController::~XRBookStoreBaseViewController() { base::RunLoop::main().cancelPerforms(this); }

std::shared_ptr<XRBookStoreBaseViewController> XRBookStoreBaseViewController::baseSelf() {
  return std::static_pointer_cast<XRBookStoreBaseViewController>(sharedController());
}

std::shared_ptr<MCTableView> XRBookStoreBaseViewController::tableView() {
  auto v = std::dynamic_pointer_cast<XRBookStoreBaseView>(view());
  // Null when the view is not an XRBookStoreBaseView.
  return v ? v->tableView() : nullptr;
}

void XRBookStoreBaseViewController::setControllerTitle(const std::string& title) {
  setPageTitle(*this, title, kStoreTitleStyle);
}

std::string XRBookStoreBaseViewController::controllerTitle() { return pageTitle(*this); }

void XRBookStoreBaseViewController::setBShouldLoadFirst(bool v) {
  bShouldLoadFirst_ = v;
  // Before the view loads, loadView applies the flag to the table instead.
  if (isViewLoaded())
    if (auto t = tableView()) t->haveHeadReload(v);
}

bool XRBookStoreBaseViewController::storeNativeAdOn() {
  // The ad is on only when the remote config value is exactly "1"; a missing value turns it off.
  return svc::Analytics::getConfigParams("bBookStoreNativeAd").value_or("") == "1";
}

void XRBookStoreBaseViewController::loadView() {
  ui::ViewController::loadView();
  auto v = XRBookStoreBaseView::create(view()->bounds());
  v->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // The store view replaces the root view that the base loadView made.
  setView(v);
  // Both placeholder cell kinds are registered so the empty-list rows can be dequeued.
  v->tableView()->registerCellClass<XRBookStoreLoadmoreCell>(kLoadMoreCellIdentifier);
  v->tableView()->registerCellClass<XRBookStoreNoContentCell>(kNoContentCellIdentifier);
  v->tableView()->haveHeadReload(bShouldLoadFirst_);
  v->setDelegate(baseSelf());
}

void XRBookStoreBaseViewController::viewDidLoad() {
  // The native ad is requested only here, when the view loads; viewWillDisappear clears the ad
  // delegate.
  if (bSupportNativeAd_) loadNativeAd();
}

void XRBookStoreBaseViewController::viewWillAppear(bool) {
  if (auto t = tableView()) t->reloadData();
}

void XRBookStoreBaseViewController::viewWillDisappear(bool) {
  if (bSupportNativeAd_) XRNativeManagement::shareManager().setVqAdsDelegate({});
}

std::shared_ptr<ui::ViewController> XRBookStoreBaseViewController::presentVCforModel() {
  return navigationController();
}

// ------------------------------------------------------------------------ loading

void XRBookStoreBaseViewController::startLoadmoreTableViewData() {
  // The refresh path below sets the same flag, so isLoadingmore_ marks any list load, whether
  // refresh or load-more.
  isLoadingmore_ = true;
  loadmoreData();
}

void XRBookStoreBaseViewController::startRefreshTableViewData() {
  isLoadingmore_ = true;
  refreshData();
}

void XRBookStoreBaseViewController::finishLoadmoreTableViewData() {
  isLoadingmore_ = false;
  // The load-more area learns from isEnd_ whether more pages remain.
  if (auto t = tableView()) t->loadMoreView()->refreshScrollViewDataSourceDidFinishedLoadingHasMore(*t, !isEnd_);
}

void XRBookStoreBaseViewController::finishRefreshTableViewData() {
  isLoadingmore_ = false;
  if (auto t = tableView()) t->reloadView()->refreshScrollViewDataSourceDidFinishedLoading(*t);
}

void XRBookStoreBaseViewController::stopLoadmoreCell() {
  auto t = tableView();
  if (!t) return;
  // The loading cell, when shown, is row 0 of section 0, the single placeholder row of an empty
  // list.
  if (auto cell = std::dynamic_pointer_cast<XRBookStoreLoadmoreCell>(t->cellForRowAtIndexPath(ui::IndexPath{0, 0})))
    cell->stopLoading();
}

void XRBookStoreBaseViewController::requestFailed(const std::shared_ptr<JWRequest>& request) {
  // The pull areas and the placeholder stop spinning; the flag stays set until the user chose,
  // so that nothing starts another load behind the alert.
  if (auto t = tableView()) {
    t->loadMoreView()->refreshScrollViewDataSourceDidFinishedLoadingHasMore(*t, !isEnd_);
    t->reloadView()->refreshScrollViewDataSourceDidFinishedLoading(*t);
  }
  stopLoadmoreCell();
  // When the request is not to be retried, the flag is cleared at once and no alert appears.
  if (!shouldRetryRequest(request)) {
    isLoadingmore_ = false;
    return;
  }
  auto alert =
      std::make_shared<ui::AlertView>("连接失败", "加载列表数据失败。", "取消", std::vector<std::string>{"重试"});
  std::weak_ptr<XRBookStoreBaseViewController> weak = baseSelf();
  alert->otherAction = [weak, request](int) {
    if (auto s = weak.lock()) s->retryRequest(request);
  };
  alert->cancelAction = [weak, request] {
    if (auto s = weak.lock()) s->doNotRetryRequest(request);
  };
  alert->show();
}

// ------------------------------------------------------------------------ table

size_t XRBookStoreBaseViewController::rowCountOf(size_t records) const {
  // Ceiling division: the records are rounded up to whole table rows. Example: 7 records at 3 per
  // line need 3 rows, and the last row holds one record.
  return (records + static_cast<size_t>(itemNumPerLine_) - 1) / static_cast<size_t>(itemNumPerLine_);
}

size_t XRBookStoreBaseViewController::dataRowCount() const { return rowCountOf(dataArray_.size()); }

bool XRBookStoreBaseViewController::isListEmpty() const {
  // Emptiness is judged by the sections in multi-section mode and by dataArray_ otherwise.
  return bMutiSection_ ? sectionArray_.empty() : dataArray_.empty();
}

int XRBookStoreBaseViewController::numberOfSectionsInTableView(ui::TableView&) {
  // An empty list keeps one section for its placeholder row.
  if (!bMutiSection_ || sectionArray_.empty()) return 1;
  return static_cast<int>(sectionArray_.size());
}

std::string XRBookStoreBaseViewController::tableViewTitleForHeaderInSection(ui::TableView&, int section) {
  return bMutiSection_ ? titleForHeaderInSection(section) : std::string();
}

int XRBookStoreBaseViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  // An empty list shows one placeholder row when a first load is wanted, and none otherwise.
  if (isListEmpty()) return bShouldLoadFirst_ ? 1 : 0;
  if (bMutiSection_) {
    if (section < 0 || static_cast<size_t>(section) >= sectionArray_.size()) return 0;
    return static_cast<int>(rowCountOf(sectionArray_[static_cast<size_t>(section)].size()));
  }
  return static_cast<int>(dataRowCount());
}

std::shared_ptr<ui::TableViewCell> XRBookStoreBaseViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  if (isListEmpty()) {
    // When the list is empty and loading has finished, the no-content row shows; otherwise the
    // loading row shows and may start a load.
    if (isEnd_) return tableView.dequeueReusableCellWithIdentifier(kNoContentCellIdentifier, indexPath);
    auto cell = tableView.dequeueReusableCellWithIdentifier(kLoadMoreCellIdentifier, indexPath);
    if (auto loading = std::dynamic_pointer_cast<XRBookStoreLoadmoreCell>(cell)) loading->startLoading();
    // Drawing the row again while a load runs must not start another one: that would cancel
    // the running load (and, with paging, skip its page).
    if (!isLoadingmore_) startLoadmoreTableViewData();
    return cell;
  }
  return createCellForTableView(tableView, indexPath);
}

std::optional<double> XRBookStoreBaseViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath& indexPath) {
  // Placeholder rows use extraCellHeight and data rows use dataCellHeight.
  if (isListEmpty()) return extraCellHeight();
  return dataCellHeight(indexPath);
}

void XRBookStoreBaseViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, false);
  // Taps on placeholder rows, on out-of-range sections or on rows past the last data row are
  // dropped before reaching the hook.
  if (indexPath.row < 0 || isListEmpty()) return;
  size_t rows = dataRowCount();
  if (bMutiSection_) {
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= sectionArray_.size()) return;
    rows = rowCountOf(sectionArray_[static_cast<size_t>(indexPath.section)].size());
  }
  if (static_cast<size_t>(indexPath.row) < rows) dataSelectActionAtIndexPath(indexPath);
}

void XRBookStoreBaseViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  auto t = tableView();
  // Only the table's own scrolling moves the pull areas, and the top area moves only when a first
  // load is wanted.
  if (!t || &scrollView != t.get()) return;
  t->loadMoreView()->refreshScrollViewDidScroll(scrollView);
  if (bShouldLoadFirst_) t->reloadView()->refreshScrollViewDidScroll(scrollView);
}

void XRBookStoreBaseViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
  auto t = tableView();
  if (!t || &scrollView != t.get()) return;
  t->loadMoreView()->refreshScrollViewDidEndDragging(scrollView);
  if (bShouldLoadFirst_) t->reloadView()->refreshScrollViewDidEndDragging(scrollView);
}

void XRBookStoreBaseViewController::refreshTableDidTriggerRefresh(long position) {
  std::weak_ptr<XRBookStoreBaseViewController> weak = baseSelf();
  // Position 1 starts a load-more; position 0 starts a refresh, but only when bShouldLoadFirst_ is
  // set. Both start after kTriggerDelay through a weak reference, and any other position does
  // nothing.
  if (position == 1) {
    base::RunLoop::main().performAfter(this, kTriggerDelay, [weak] {
      if (auto s = weak.lock()) s->startLoadmoreTableViewData();
    });
  } else if (position == 0 && bShouldLoadFirst_) {
    base::RunLoop::main().performAfter(this, kTriggerDelay, [weak] {
      if (auto s = weak.lock()) s->startRefreshTableViewData();
    });
  }
}

std::optional<double> XRBookStoreBaseViewController::refreshTableDataSourceLastUpdated(ui::View&) {
  // The current wall-clock time is reported as the last update.
  return base::Clock::wallNow();
}

// ------------------------------------------------------------------------ native ad

void XRBookStoreBaseViewController::loadNativeAd() {
  if (storeNativeAdOn()) prepareNativeAd();
}

void XRBookStoreBaseViewController::prepareNativeAd() {
  auto& switcher = XRNativeManagement::shareManager();
  switcher.setVqAdsDelegate(baseSelf());
  // The same ad type, 3, is used for every request, fetch and show of the native ad in this file.
  switcher.requestAdsWithType(3);
}

void XRBookStoreBaseViewController::adsVQNativeLoadSuccess() {
  // The ad record is fetched once and then kept; the row is added at most once, and only to a list
  // that is not empty.
  if (!vqAdData_) vqAdData_ = XRNativeManagement::shareManager().getNativeAdWithType(3);
  if (dataArray_.empty() || bNativeAdAdded_ || !vqAdData_) return;
  const size_t index = adRowIndex(dataArray_.size());
  // The ad row goes in at the index adRowIndex picks, and the table gets the matching row in
  // section 0 without animation.
  dataArray_.insert(dataArray_.begin() + static_cast<long>(index), adRowFor(*vqAdData_));
  bNativeAdAdded_ = true;
  if (auto t = tableView())
    t->insertRowsAtIndexPaths({ui::IndexPath{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::None);
  XRNativeManagement::shareManager().showNativeAdWithType(3);
}

void XRBookStoreBaseViewController::addNativeAdToDataArray() {
  // Same insertion as adsVQNativeLoadSuccess, but the table is not told, so the row shows on the
  // table's next reload; bNativeAdAdded_ stops the two paths from adding two ad rows.
  if (!bSupportNativeAd_ || !storeNativeAdOn() || bNativeAdAdded_ || !vqAdData_ || dataArray_.empty()) return;
  const size_t index = adRowIndex(dataArray_.size());
  dataArray_.insert(dataArray_.begin() + static_cast<long>(index), adRowFor(*vqAdData_));
  bNativeAdAdded_ = true;
  XRNativeManagement::shareManager().showNativeAdWithType(3);
}

void XRBookStoreBaseViewController::vqAdClicked() {
  if (!vqAdData_ || vqAdData_->appURL().empty()) return;
  auto target = vqAdData_->getURLType();
  // An App Store target with an app ID goes through the jump manager; any other URL is opened by
  // the system.
  if (target && target->bAppstore() && !target->appID().empty()) {
    XRAdvertiseJumpManager::shareManager().jumpWithURL(vqAdData_->appURL(), target->appID(), navigationController());
  } else {
    ui::Application::shared().openURL(vqAdData_->appURL());
  }
  // A click is counted with a statistics request only when the ad carries an app ID.
  if (!vqAdData_->appId().empty()) VQAdvertiseStatisticsRequest::create(vqAdData_->appId())->start();
}
