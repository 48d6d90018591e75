#pragma once
// The pushed list of one category (paging through the maker's search by the category's name,
// 30 books a page, from page 1, until an answer has no "next" or no results) or of one
// relayed ranking (the whole ranking in one answer). A row opens the book page; the ad row
// reports its tap to the native-ad switcher. The next page's number advances only when a page
// has arrived. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "Store/XRBookStoreBaseViewController.h"

class HVZSectionListCell;
class VQBook;
class VQOLSearchRequest;
class VQOLZSRankBookListRequest;

class HVZSectionListVC : public XRBookStoreBaseViewController {
 public:
  static constexpr const char* kCellIdentifier = "hzvSectionListCellIdentifier";
  static std::shared_ptr<HVZSectionListVC> initWithCategory(const std::string& category);
  static std::shared_ptr<HVZSectionListVC> initWithRankId(const std::string& rankId);
  ~HVZSectionListVC() override;

  const std::string& category() const { return category_; }
  const std::string& rankId() const { return rankId_; }
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(const std::string& title) { navTitle_ = title; }
  int64_t pageIndex() const { return pageIndex_; }
  bool isCategoryMode() const { return !category_.empty(); }

  void loadView() override;
  void viewDidLoad() override;
  void configNavition();
  void doBack();

  void loadmoreData() override;
  void refreshData() override;
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  double dataCellHeight(const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  // The answers of a page of the category search and of the ranking (failures end in
  // requestFailed).
  void searchCompleted(const std::shared_ptr<JWRequest>& request);
  void rankCompleted(const std::shared_ptr<JWRequest>& request);
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;

 private:
  HVZSectionListVC() = default;
  void endIgnoredAnswer();

  std::shared_ptr<VQOLSearchRequest> vqSearchRequest_;
  std::shared_ptr<VQOLZSRankBookListRequest> vqRankRequest_;
  int64_t pageIndex_ = 1;
  std::string category_;
  std::string navTitle_;
  std::string rankId_;
};

// The row of a store list record (a book or the ad row) for the shared cell, and the book page
// of a record; shared by the store's lists.
std::shared_ptr<VQBook> storeRowBook(const ZSBook& record);
void configStoreRow(HVZSectionListCell& cell, const ZSBook& record);
std::shared_ptr<ui::ViewController> storeBookPage(const ZSBook& record);
