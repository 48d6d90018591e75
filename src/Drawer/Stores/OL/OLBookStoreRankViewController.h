#pragma once
// The books of one ranking (OLBookStoreRankViewController), from the maker's relay of the ZS
// rankings or, with the ZS source, from the ZS service with the ETag road; and the books of
// the ZS service's hot ranking (OLBookStoreHotViewController). Rows open the OL book page; the
// ranking list carries one native-ad row.
//
// Every answer ends the loading state: an answer that cannot be read leaves the list as it
// was and reloads the table, so the placeholder switches to "Loading failed" instead of
// turning on. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "Store/XRBookStoreBaseViewController.h"

class VQOLZSRankBookListRequest;
class ZSBookRankRequest;

class OLBookStoreRankViewController : public XRBookStoreBaseViewController {
 public:
  OLBookStoreRankViewController();
  ~OLBookStoreRankViewController() override;

  const std::string& rankId() const { return rankId_; }
  void setRankId(std::string id) { rankId_ = std::move(id); }
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(std::string title) { navTitle_ = std::move(title); }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void doBack();
  // Opens a list of search results (nothing in the system calls it here).
  void showSearchResult(const std::vector<std::shared_ptr<ZSBook>>& books);

  void loadmoreData() override;
  void refreshData() override;
  bool shouldRetryRequest(const std::shared_ptr<JWRequest>&) override { return true; }
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return 120; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  // The answers of the ZS and the maker's ranking (a failure ends in requestFailed).
  void rankCompleted(const std::shared_ptr<JWRequest>& request);
  void vqRankCompleted(const std::shared_ptr<JWRequest>& request);

  const std::shared_ptr<ZSBookRankRequest>& rankRequest() const { return rankRequest_; }
  const std::shared_ptr<VQOLZSRankBookListRequest>& vqRankRequest() const { return vqRankRequest_; }

 private:
  void endLoading();
  void rankingAnswered(bool zs);
  std::string rankId_;
  std::string navTitle_;
  std::shared_ptr<ZSBookRankRequest> rankRequest_;
  std::shared_ptr<VQOLZSRankBookListRequest> vqRankRequest_;
};

class OLBookStoreHotViewController : public XRBookStoreBaseViewController {
 public:
  // The ranking asked while the ranking holder has no hot ranking yet.
  static constexpr const char* kFallbackRankId = "532bdf2c121117ec63000002";
  ~OLBookStoreHotViewController() override;

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void loadmoreData() override;
  void refreshData() override;
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return 120; }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  const std::shared_ptr<ZSBookRankRequest>& rankRequest() const { return rankRequest_; }

 private:
  std::shared_ptr<ZSBookRankRequest> rankRequest_;
  std::weak_ptr<ui::NavigationController> nav_;
};

// Pushes the OL book page of a listed book on `nav`.
void olPushBookPage(const std::shared_ptr<ui::NavigationController>& nav, const ZSBook& book);
