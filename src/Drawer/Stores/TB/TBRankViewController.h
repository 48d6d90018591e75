#pragma once
// The TB store's lists over the maker's catalogue: the rankings of book type 10 and a
// ranking's books (TBRankViewController, TBRankBookListViewController), the category names
// and a category's books found by the search (TBCategoryViewController,
// TBCategoryBookListViewController). Rows take the colours of the TB themes. A tap on a book
// puts it on the shelf at once (tbAddBookTap), with the rate prompt in front of the first
// additions of a user with more than four books while the store is live.
//
// Every answer ends the loading state and reloads: an answer that cannot be read leaves the
// list as it was, and an empty list then shows "暂无内容" instead of asking again at once (a
// pull-down asks again). A book page asks for the next page only after a page arrived, so
// "重试" asks again for the page that failed. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawer/Stores/Records/VQOLBookRank.h"
#include "Store/XRBookStoreBaseViewController.h"

class VQOLBook;
class VQOLCategoryRequest;
class VQOLRankBookListRequest;
class VQOLRankListRequest;
class VQOLSearchRequest;

// The add-to-shelf tap: the already-in-bookshelf alert for a book on the shelf; else the rate
// prompt when it is due ("haveEvaluateChecked" not set, more than 4 books, the store live);
// else the book goes onto the shelf ("olbookAddNoti", the toast in `toastView`'s navigation
// view, the follow report, "bookDownload").
void tbAddBookTap(const std::shared_ptr<VQOLBook>& book, ui::ViewController& from);
void tbAddBook(const std::shared_ptr<VQOLBook>& book, ui::ViewController& from);
void tbDoReviewWithBook(const std::shared_ptr<VQOLBook>& book, ui::ViewController& from);

// A store list whose rows are not books: it answers the table itself while it holds rows and
// leaves the placeholder rows to the base while it holds none.
class TBPlainListViewController : public XRBookStoreBaseViewController {
 public:
  virtual size_t rowCount() const = 0;
  int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  void setNavController(const std::shared_ptr<ui::NavigationController>& nav) { nav_ = nav; }
  // The stack handed over by the store root, else the screen's own.
  std::shared_ptr<ui::NavigationController> navController() const;
  const std::optional<std::string>& lColorHex() const { return lColorHex_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  // 50 on a phone, 88 on a pad.
  static double nameRowHeight();

 protected:
  // A "rankCell" row with the text, painted in the colour chain.
  std::shared_ptr<ui::TableViewCell> nameCell(ui::TableView& tableView, const std::string& text);
  // Reloads and ends both pull areas; an empty list is marked ended.
  void endLoading();
  std::optional<std::string> lColorHex_;
  std::weak_ptr<ui::NavigationController> nav_;
};

class TBRankViewController : public TBPlainListViewController {
 public:
  ~TBRankViewController() override;
  size_t rowCount() const override { return ranks_.size(); }
  const std::vector<std::shared_ptr<VQOLBookRank>>& ranks() const { return ranks_; }

  void loadmoreData() override;
  void refreshData() override;
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return nameRowHeight(); }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  const std::shared_ptr<VQOLRankListRequest>& rankListRequest() const { return rankListRequest_; }

 private:
  std::vector<std::shared_ptr<VQOLBookRank>> ranks_;
  std::shared_ptr<VQOLRankListRequest> rankListRequest_;
};

class TBCategoryViewController : public TBPlainListViewController {
 public:
  // The names shown while the store is under review.
  static const std::vector<std::string>& fixedNames();
  TBCategoryViewController();
  ~TBCategoryViewController() override;
  size_t rowCount() const override { return names_.size(); }
  const std::vector<std::string>& names() const { return names_; }

  void loadmoreData() override;
  void refreshData() override;
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override { return nameRowHeight(); }
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  const std::shared_ptr<VQOLCategoryRequest>& categoryRequest() const { return categoryRequest_; }

 private:
  std::vector<std::string> names_;
  std::shared_ptr<VQOLCategoryRequest> categoryRequest_;
};

// The books of a ranking or of a category, page by page, tapped onto the shelf.
class TBBookListViewController : public XRBookStoreBaseViewController {
 public:
  const std::string& navTitle() const { return navTitle_; }
  void setNavTitle(std::string title) { navTitle_ = std::move(title); }
  // The page asked next (1 at first).
  int64_t pageIndex() const { return pageIndex_; }
  const std::optional<std::string>& lColorHex() const { return lColorHex_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void doBack();

  void refreshData() override;
  void retryRequest(const std::shared_ptr<JWRequest>& request) override;
  void doNotRetryRequest(const std::shared_ptr<JWRequest>& request) override;
  double dataCellHeight(const ui::IndexPath&) override;
  std::shared_ptr<ui::TableViewCell> createCellForTableView(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) override;
  void dataSelectActionAtIndexPath(const ui::IndexPath& indexPath) override;
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;

 protected:
  virtual void cancelRequest() = 0;
  int64_t pageIndex_ = 1;
  std::string navTitle_;
  std::optional<std::string> lColorHex_;
};

class TBRankBookListViewController : public TBBookListViewController {
 public:
  ~TBRankBookListViewController() override;
  const std::string& rankType() const { return rankType_; }
  void setRankType(std::string id) { rankType_ = std::move(id); }
  int64_t bookType() const { return bookType_; }
  void setBookType(int64_t type) { bookType_ = type; }
  void loadmoreData() override;
  const std::shared_ptr<VQOLRankBookListRequest>& rankBookRequest() const { return rankBookRequest_; }

 protected:
  void cancelRequest() override;

 private:
  std::string rankType_;
  int64_t bookType_ = 10;
  std::shared_ptr<VQOLRankBookListRequest> rankBookRequest_;
};

class TBCategoryBookListViewController : public TBBookListViewController {
 public:
  ~TBCategoryBookListViewController() override;
  const std::string& query() const { return query_; }
  void setQuery(std::string q) { query_ = std::move(q); }
  void loadmoreData() override;
  const std::shared_ptr<VQOLSearchRequest>& searchRequest() const { return searchRequest_; }

 protected:
  void cancelRequest() override;

 private:
  std::string query_;
  std::shared_ptr<VQOLSearchRequest> searchRequest_;
};
