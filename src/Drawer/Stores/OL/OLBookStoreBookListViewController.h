/*
 * Declares the search-result list controller. Callers set the books, the title and optionally the
 * force flag before the view loads, because viewDidLoad reads navTitle_ and the table reads
 * bookArray_ as it loads. The controller answers the ad manager's callbacks alongside the table's.
 */
#pragma once
// A list of books another screen already holds (search results), with at most one native-ad
// row; a tap on a book opens its OL book page. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Ads/VQAdDelegate.h"
#include "OnlineSources/Records/ZSBook.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class VQAdvertiseApp;

class OLBookStoreBookListViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public VQAdDelegate {
 public:
  using Books = std::vector<std::shared_ptr<ZSBook>>;

  const Books& bookArray() const { return bookArray_; }
  // Replacing the books does not reload listView_.
  void setBookArray(Books books) { bookArray_ = std::move(books); }
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(std::string title) { navTitle_ = std::move(title); }
  bool bVQOLForce() const { return bVQOLForce_; }
  void setBVQOLForce(bool on) { bVQOLForce_ = on; }
  const std::shared_ptr<ui::TableView>& listView() const { return listView_; }
  bool bNativeAdAdded() const { return bNativeAdAdded_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void doBack();
  std::string controllerTitle();

  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  // Every row is 120 points, the summary cell's kRowHeight.
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 120; }
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void loadNativeAd();
  void prepareNativeAd();
  void vqAdClicked();
  // Only the native-load callback does work; the init and interstitial callbacks are no-ops, and
  // the expiry query answers true.
  void adVQInitFinish() override {}
  void adsVQNativeLoadSuccess() override;
  void adsVQInterstitialAdPresent() override {}
  void adsVQInterstitialAdDidDismiss() override {}
  bool adsVQInterstitialAdDidExpireAd() override { return true; }
  void adsVQInterstitialAdClosed(bool) override {}
  std::shared_ptr<ui::ViewController> presentVCforModel() override;

 private:
  Books bookArray_;
  std::string navTitle_;
  // Forwarded to each detail page this list opens.
  bool bVQOLForce_ = false;
  std::shared_ptr<ui::TableView> listView_;
  std::shared_ptr<VQAdvertiseApp> vqAdData_;
  // Set once the ad row is inserted and never cleared, so each controller adds at most one ad row.
  bool bNativeAdAdded_ = false;
};
