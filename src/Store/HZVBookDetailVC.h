#pragma once
// The store's book page: a header (cover, name, author, update line, serial state, the add
// button, the comic-version button), the long introduction with the chapter count and the
// update date, and a row of three books that readers of this book also read. The add button
// puts the book into the library (after the rate prompt where it is due), reports the follow
// and logs "addShelf"; "书架" in the navigation bar leaves for the shelf tab. Main thread.
//
// The add button is enabled once the book's record has arrived, and reads "已加入书架"
// (disabled) only while the library holds the book; the follow report and "addShelf" go out
// only for a book that really went in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "OnlineSources/Records/VQOLBook.h"
#include "OnlineSources/Records/VQOLBookDetail.h"
#include "Store/StoreCoverLoader.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Notifications.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

class VQOLBookDetailRequest;
class HZVBookDetailHotBookRequest;

class JoinBookToShelfDelegate {
 public:
  virtual ~JoinBookToShelfDelegate() = default;
  virtual void joinBookToShelf() = 0;
  virtual void gotoCartoon() = 0;
};

class HZVBookDetailRecommendCellDelegate {
 public:
  virtual ~HZVBookDetailRecommendCellDelegate() = default;
  virtual void changeBtnClick() = 0;
  virtual void clickBookAtIndex(int64_t index) = 0;
};

class HZVBookDetailDescribeCellTopView : public ui::View {
 public:
  static constexpr double kHeight = 209;
  static std::shared_ptr<HZVBookDetailDescribeCellTopView> create(const gfx::Rect& frame);
  ~HZVBookDetailDescribeCellTopView() override;

  void configModel(const std::shared_ptr<VQOLBookDetail>& record);
  // The add button's two looks: in the library (disabled, selected, "已加入书架") or not
  // (enabled only once a record is there, "加入书架").
  void setJoined(bool joined);
  void setDelegate(std::weak_ptr<JoinBookToShelfDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<ui::Button>& joinButton() const { return joinBtn_; }
  const std::shared_ptr<ui::Button>& cartoonButton() const { return cartoonBtn_; }
  const std::shared_ptr<ui::ImageView>& coverView() const { return cover_; }
  const std::shared_ptr<ui::ImageView>& backgroundView() const { return background_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Label>& authorLabel() const { return author_; }
  const std::shared_ptr<ui::Label>& updateLabel() const { return update_; }
  const std::shared_ptr<ui::Label>& stateLabel() const { return state_; }
  const std::shared_ptr<StoreCoverLoader>& coverLoader() const { return coverLoader_; }
  // The background follows a pull-down of the table (y < 0 stretches it).
  void tableDidScroll(double y);

 protected:
  explicit HZVBookDetailDescribeCellTopView(const gfx::Rect& frame) : View(frame) {}

 private:
  void build();
  std::shared_ptr<ui::ImageView> background_, cover_;
  std::shared_ptr<ui::Label> name_, author_, update_, state_;
  std::shared_ptr<ui::Button> joinBtn_, cartoonBtn_;
  std::shared_ptr<StoreCoverLoader> coverLoader_;
  std::weak_ptr<JoinBookToShelfDelegate> delegate_;
  base::Observation scrollObservation_;
  bool hasRecord_ = false;
};

class HZVBookDetailDescribeCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  void configModel(const std::shared_ptr<VQOLBookDetail>& record);
  void setDelegate(std::weak_ptr<JoinBookToShelfDelegate> d) { topView_->setDelegate(std::move(d)); }
  const std::shared_ptr<HZVBookDetailDescribeCellTopView>& topView() const { return topView_; }
  const std::shared_ptr<ui::TextView>& introView() const { return intro_; }
  const std::shared_ptr<ui::Label>& chaptersLabel() const { return chapters_; }
  const std::shared_ptr<ui::Label>& updateDateLabel() const { return updateDate_; }

 private:
  std::shared_ptr<HZVBookDetailDescribeCellTopView> topView_;
  std::shared_ptr<ui::TextView> intro_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<ui::Label> chapters_, updateDate_;
};

class HZVBookDetailRecommendCellBottomView : public ui::View {
 public:
  static std::shared_ptr<HZVBookDetailRecommendCellBottomView> create(const gfx::Rect& frame);
  void configViewWithModelArr(const std::vector<std::shared_ptr<VQOLBook>>& books);
  void setCoverURL(const std::string& url, int index);
  void setDelegate(std::weak_ptr<HZVBookDetailRecommendCellDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<ui::ImageView>& cover(int index) const { return covers_[static_cast<size_t>(index)]; }
  const std::shared_ptr<ui::Label>& title(int index) const { return titles_[static_cast<size_t>(index)]; }

 protected:
  explicit HZVBookDetailRecommendCellBottomView(const gfx::Rect& frame) : View(frame) {}

 private:
  void build();
  std::vector<std::shared_ptr<ui::ImageView>> covers_;
  std::vector<std::shared_ptr<ui::Label>> titles_;
  std::vector<std::shared_ptr<StoreCoverLoader>> loaders_;
  std::weak_ptr<HZVBookDetailRecommendCellDelegate> delegate_;
};

class HZVBookDetailRecommendCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  void setUpSubviews() override;
  void configCellWithModelArr(const std::vector<std::shared_ptr<VQOLBook>>& books);
  void setDelegate(std::weak_ptr<HZVBookDetailRecommendCellDelegate> d);
  const std::shared_ptr<ui::Button>& changeButton() const { return changeBtn_; }
  const std::shared_ptr<HZVBookDetailRecommendCellBottomView>& bottomView() const { return bottom_; }

 private:
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Button> changeBtn_;
  std::shared_ptr<ui::View> line_;
  std::shared_ptr<HZVBookDetailRecommendCellBottomView> bottom_;
  std::weak_ptr<HZVBookDetailRecommendCellDelegate> delegate_;
};

class HZVBookDetailView : public ui::View {
 public:
  static std::shared_ptr<HZVBookDetailView> create(const gfx::Rect& frame);
  const std::shared_ptr<ui::TableView>& tableView() const { return table_; }
  template <class D>
  void setDelegate(const std::shared_ptr<D>& d) {
    table_->setDelegate(d);
    table_->setDataSource(d);
  }
  void reloadData() { table_->reloadData(); }
  void layoutSubviews() override;

 protected:
  explicit HZVBookDetailView(const gfx::Rect& frame) : View(frame) {}

 private:
  std::shared_ptr<ui::TableView> table_;
};

class HZVBookDetailVC : public ui::ViewController,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public JoinBookToShelfDelegate,
                        public HZVBookDetailRecommendCellDelegate {
 public:
  static constexpr const char* kDescribeCellIdentifier = "DescribeCellIdentifier";
  static constexpr const char* kRecommendCellIdentifier = "RecommendCellIdentifier";
  static constexpr const char* kEvaluateCheckedKey = "haveEvaluateChecked";

  ~HZVBookDetailVC() override;

  const std::string& bookId() const { return bookId_; }
  void setBookId(const std::string& id) { bookId_ = id; }
  const std::string& bookName() const { return bookName_; }
  void setBookName(const std::string& name) { bookName_ = name; }
  bool bRecommend() const { return bRecommend_; }
  void setBRecommend(bool v) { bRecommend_ = v; }
  const std::shared_ptr<VQOLBookDetail>& bookDetail() const { return bookDetail_; }
  const std::vector<std::shared_ptr<VQOLBook>>& hotBooks() const { return hotBooks_; }
  std::shared_ptr<HZVBookDetailView> detailView();
  // The description cell's header, once the table made it.
  std::shared_ptr<HZVBookDetailDescribeCellTopView> topView() const { return topView_.lock(); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void configNavition();
  void doBack();
  void downLoad();
  void beginGetBookDetail();
  void refreshHotBookRecommend();
  void joinBookToShelf() override;
  void doReview();
  void doAddBook();
  void doFollowWithBookId(const std::string& bookId);
  void gotoCartoon() override;
  void changeBtnClick() override;
  void clickBookAtIndex(int64_t index) override;
  // The application's page in the system store (configuration).
  static std::string reviewURL();

  // The answers of the detail and of the hot books; either failure ends in requestFailed.
  void detailCompleted(const std::shared_ptr<JWRequest>& request);
  void hotBooksCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                         const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  // The cover height of the suggestion slots: ceil(W x 135 / 375).
  static double suggestionCoverHeight();

 private:
  std::shared_ptr<HZVBookDetailVC> self();
  void updateJoinedLook();

  std::string bookId_;
  std::string bookName_;
  bool bRecommend_ = false;
  std::shared_ptr<VQOLBookDetailRequest> detailRequest_;
  std::shared_ptr<VQOLBookDetail> bookDetail_;
  std::shared_ptr<HZVBookDetailHotBookRequest> hotRequest_;
  std::vector<std::shared_ptr<VQOLBook>> hotBooks_;
  std::weak_ptr<HZVBookDetailDescribeCellTopView> topView_;
};
