/*
 * Shows ZSBook records handed in by another screen in one plain table, with this controller as its
 * data source, delegate and the native-ad manager's delegate. viewDidLoad builds the table,
 * installs a back button holding only a weak reference, and asks for a native ad when the store
 * has them switched on. When an ad loads, adsVQNativeLoadSuccess inserts one ad row into both
 * bookArray_ and the table, guarded by bNativeAdAdded_. Selecting an ad row reports a click to the
 * ad manager; selecting a book pushes its detail page. Leaving the screen hands the ad manager an
 * empty delegate.
 */
#include "Drawer/Stores/OL/OLBookStoreBookListViewController.h"

#include "Ads/Records/VQAdvertiseApp.h"
#include "Ads/VQAdvertiseStatisticsRequest.h"
#include "Ads/Records/VQURLType.h"
#include "Ads/XRAdvertiseJumpManager.h"
#include "Ads/XRNativeManagement.h"
#include "Drawer/Stores/OL/OLBSBookSummaryCell.h"
#include "Drawer/Stores/OL/OLBookStoreDetailViewController.h"
#include "OnlineSources/Records/VQOLBook.h"
#include "Store/StoreLook.h"
#include "Store/Records/VQBook.h"
#include "Store/XRBookStoreBaseViewController.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/PageLook.h"
#include "gfx/Font.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

void OLBookStoreBookListViewController::viewDidLoad() {
  setPageTitle(*this, navTitle_, kStoreTitleStyle);

  listView_ = std::make_shared<ui::TableView>(pageContentFrame(view()->bounds()), ui::TableViewStyle::Plain);
  listView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  listView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLineEtched);
  listView_->setBackgroundColor(storeHex("f5f1ec"));
  listView_->setTableFooterView(std::make_shared<ui::View>());
  listView_->registerCellClass<OLBSBookSummaryCell>(OLBSBookSummaryCell::kReuseIdentifier);
  auto self = std::static_pointer_cast<OLBookStoreBookListViewController>(sharedController());
  listView_->setDelegate(self);
  listView_->setDataSource(self);
  view()->addSubview(listView_);

  // The closure captures only a weak pointer, so the navigation item does not keep the controller
  // alive; a press after the controller is gone does nothing.
  std::weak_ptr<OLBookStoreBookListViewController> weak = self;
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto s = weak.lock()) s->doBack();
  });
  loadNativeAd();
}

std::string OLBookStoreBookListViewController::controllerTitle() { return pageTitle(*this); }

void OLBookStoreBookListViewController::viewWillDisappear(bool) {
  XRNativeManagement::shareManager().setVqAdsDelegate({});
}

void OLBookStoreBookListViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

int OLBookStoreBookListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(bookArray_.size());
}

std::shared_ptr<ui::TableViewCell> OLBookStoreBookListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
  auto cell = std::static_pointer_cast<OLBSBookSummaryCell>(
      tableView.dequeueReusableCellWithIdentifier(OLBSBookSummaryCell::kReuseIdentifier, indexPath));
  // An out-of-range row gets the dequeued cell back unchanged, still showing whatever record it
  // last held.
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= bookArray_.size()) return cell;
  const auto& book = bookArray_[static_cast<size_t>(indexPath.row)];
  // The book's ad flag reaches the row record only when bVQBookStore is true; that is what allows
  // the cell to show its ad mark.
  cell->setVqBook(OLBSBookSummaryCell::viewRecord(*book, book->getBookCoverURL(), ToolUtility::bVQBookStore()));
  return cell;
}

void OLBookStoreBookListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= bookArray_.size()) return;
  const auto& book = bookArray_[static_cast<size_t>(indexPath.row)];
  // Ad rows open no detail page; the tap is reported to the shared ad manager instead.
  if (book->bAd()) {
    XRNativeManagement::shareManager().nativeadClicked();
    return;
  }
  auto page = std::make_shared<OLBookStoreDetailViewController>();
  page->setBookId(book->bookId());
  page->setBookName(book->title());
  // The flag is passed when it is set here or when the store is in bVQBookStore mode. In the
  // second case, with bVQOLForce_ false, the page is explicitly given false.
  if (bVQOLForce_ || ToolUtility::bVQBookStore()) page->setBVQModeForce(bVQOLForce_);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void OLBookStoreBookListViewController::loadNativeAd() {
  if (XRBookStoreBaseViewController::storeNativeAdOn()) prepareNativeAd();
}

void OLBookStoreBookListViewController::prepareNativeAd() {
  auto& switcher = XRNativeManagement::shareManager();
  // The delegate is set before the request, so a load answer has a receiver.
  switcher.setVqAdsDelegate(std::static_pointer_cast<OLBookStoreBookListViewController>(sharedController()));
  switcher.requestAdsWithType(3);
}

void OLBookStoreBookListViewController::adsVQNativeLoadSuccess() {
  // The ad record is fetched once and then reused; later load successes keep the first one.
  if (!vqAdData_) vqAdData_ = XRNativeManagement::shareManager().getNativeAdWithType(3);
  // At most one ad row is added. Nothing happens when there is no ad, no books yet, or an ad row
  // already inserted. An ad that loads while the list is empty adds no row.
  if (!vqAdData_ || bookArray_.empty() || bNativeAdAdded_) return;
  const size_t index = XRBookStoreBaseViewController::adRowIndex(bookArray_.size());
  // The ad row goes in at the index adRowIndex gives for the current count. The table is told of
  // exactly that row in section 0, so its row count keeps matching bookArray_.
  bookArray_.insert(bookArray_.begin() + static_cast<long>(index),
                    XRBookStoreBaseViewController::adRowFor<VQOLBook>(*vqAdData_));
  bNativeAdAdded_ = true;
  if (listView_)
    listView_->insertRowsAtIndexPaths({ui::IndexPath{0, static_cast<int>(index)}}, ui::TableViewRowAnimation::Fade);
  XRNativeManagement::shareManager().showNativeAdWithType(3);
}

void OLBookStoreBookListViewController::vqAdClicked() {
  if (!vqAdData_ || vqAdData_->appURL().empty()) return;
  auto target = vqAdData_->getURLType();
  // App-store targets with an app id go through the jump manager with the navigation controller;
  // any other ad address is opened as a plain URL.
  if (target && target->bAppstore() && !target->appID().empty())
    XRAdvertiseJumpManager::shareManager().jumpWithURL(vqAdData_->appURL(), target->appID(), navigationController());
  else
    ui::Application::shared().openURL(vqAdData_->appURL());
  // A click is counted only when the ad has an app id, whichever way its address was opened.
  if (!vqAdData_->appId().empty()) VQAdvertiseStatisticsRequest::create(vqAdData_->appId())->start();
}

std::shared_ptr<ui::ViewController> OLBookStoreBookListViewController::presentVCforModel() {
  // Ad screens are presented from this controller's navigation controller.
  return navigationController();
}
