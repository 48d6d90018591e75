#pragma once
// The drawer edition's grid shelf: the controller of XRBookShelfView. It feeds the movable grid
// with the books of the selected named shelf (one tile per book-file download first on the
// all-books shelf), opens a tapped entry as the shelves' opening rule (bookOpening) answers
// (archive picker, source picker, reading, house ad, broken file), keeps the reading screen
// until reading ends, and owns the shelf's other duties: files handed over by other apps, Wi-Fi
// uploads and archive extraction (with the archive picker), edit-mode selection and deletion,
// moving books between shelves and the shelf list, the update check of online books, the
// download tiles and the house-ad tiles.
//
// Every change of the library and of the grouped shelf runs on the main thread; only the
// archive extraction and the removal of files leave it. An imported or chosen file is opened
// by its library record, whatever shelf is shown and however many downloads run.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawer/JWGridViewOperater.h"
#include "Drawer/RARFileListView.h"
#include "Drawer/XRBookOpenAnimationView.h"
#include "Drawer/XRBookShelfListView.h"
#include "Drawer/XRBookShelfView.h"
#include "OnlineSources/OLBookSourceView.h"
#include "ReadCore/Library/VQBookShelfItem.h"
#include "Utilites/Network/JWRequest.h"
#include "base/Bundle.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class MCNavigationController;
class VQAdvertiseAppRequest;
class XRBook;
namespace ui {
class DrawerController;
class NavigationController;
}  // namespace ui

class XRBookShelfViewController : public ui::ViewController,
                                  public XRBookShelfViewDelegate,
                                  public RARFileListViewDelegate,
                                  public JWRequestDelegate,
                                  public XRBookShelfListViewDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public JWGridViewOperaterDelegate,
                                  public BookAnimationDelegate {
 public:
  static constexpr const char* kTitle = "Pelmaro";
  static constexpr const char* kEmptySelection = "请选择要删除的书籍。";
  static constexpr const char* kSwapDeleteMessage = "确定要删除这些书籍的缓存？";
  static constexpr double kImportOpenDelay = 0.5;
  static constexpr double kDownloadReloadDelay = 0.5;
  static constexpr int kTitleLabelTag = 10010;
  static constexpr int kTitleArrowTag = 10011;

  XRBookShelfViewController();
  ~XRBookShelfViewController() override;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  std::shared_ptr<XRBookShelfView> shelfView() const;
  void reloadData();
  void showTotrial();
  // The drawer container's visual-state hook: the container's own effect, then the blur.
  void drawerVisualState(ui::DrawerController& drawer, int side, double fraction);
  void enterLeftNoti();

  // ------------------------------------------------------------------ the grid
  int64_t numOfItems() override;
  std::shared_ptr<XRGridMoveItem> xrGridMoveViewItemAtIndex(XRGridMoveView& view, int64_t index) override;
  // `view` may be null (an imported file opened from code).
  void clickedItemAtIndex(XRGridMoveView* view, int64_t index);
  void xrGridMoveViewClickedItemAtIndex(XRGridMoveView& view, int64_t index) override {
    clickedItemAtIndex(&view, index);
  }
  bool xrGridMoveViewCanMoveItemAtIndex(XRGridMoveView&, int64_t) override { return true; }
  bool xrGridMoveViewCanDeleteItemAtIndex(XRGridMoveView&, int64_t) override { return true; }
  void xrGridMoveViewDeleteItemAtIndex(XRGridMoveView& view, int64_t index) override;
  void xrGridMoveViewItemInsideDeleteRect(XRGridMoveView& view, bool inside) override;
  void xrGridMoveViewInEditModeItemAtIndex(XRGridMoveView& view, bool editMode, int64_t index) override;

  // ------------------------------------------------------------------ opening
  // Acts on the opening rule (bookOpening, every kind of entry) for the entry at `index` of the
  // current shelf.
  void prepareForReading(const std::shared_ptr<XRBook>& book, int64_t index);
  void openReading(const std::shared_ptr<XRBook>& book);
  void readExited();
  void removeSwapBook(const XRBook& book);
  void showNavigationBarWithAnimation(bool animated);
  void hideNavigationBarWithAnimation(bool animated);
  void showOpenBookAnimationWithCoverView(const std::shared_ptr<ui::View>& coverView, const gfx::Image& coverImage);
  void bookAnimationDidStop() override;

  // ------------------------------------------------------------------ list mode
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& indexPath) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return true; }
  ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::TableViewCellEditingStyle::Delete;
  }
  void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                                    const ui::IndexPath& indexPath) override;
  std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath&) override {
    return base::Bundle::localizedString("Delete");
  }
  // A row moved from one place to another.
  void tableViewMoveRowAtIndexPathToIndexPath(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& to);
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

  // ------------------------------------------------------------------ files from outside, archives
  void receiveOutFile(const base::Notification& notification);
  // The shelf reloads kImportOpenDelay later; a notification that finds that reload still to
  // come schedules no other (the reload shows the library as it is when it runs).
  void ftpBookUploadSuccess();
  // Opens the imported record (found by its path) on the all-books shelf.
  void openOutfile(const std::string& fullPath);
  void openArchive(const std::shared_ptr<XRBook>& book);
  void fileClickedAtIndex(int64_t index) override;
  void fileListViewDidHide() override;

  // ------------------------------------------------------------------ editing and named shelves
  void bookShelfBegin() { removeBookDic_.clear(); }
  void bookShelfDone() { removeBookDic_.clear(); }
  void exitShelfEdit();
  void doDelete() override;
  void doSwapDelete() override;
  void removeBooks();
  void doMoveBook();
  void navBtnClicked();
  void setNavTitleBtn();
  void updateShelfItem();
  void xrBookShelfListViewDidAppear(XRBookShelfListView& panel) override;
  void xrBookShelfListViewDidDisAppear(XRBookShelfListView& panel) override;
  void xrBookShelfListViewShelfSelected(XRBookShelfListView& panel, const VQBookShelfItem& shelf) override;
  void xrBookShelfListViewShelfRemoved(XRBookShelfListView& panel, const VQBookShelfItem& shelf) override;
  // The shelf deletion's sheet: 0 books and shelf, 1 the shelf only, 2 cancel.
  void actionSheetClickedButtonAtIndex(int buttonIndex);

  // ------------------------------------------------------------------ update check, downloads, house ads
  void checkOnlineBookUpdated();
  void startCheckOnlineBookUpdated();
  void getShelfAdvertise();
  void onlineConfigNoti() { getShelfAdvertise(); }
  void DownloadStateChanged(const base::Notification& notification);
  void addBookToShelf() { reloadData(); }
  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

  // ------------------------------------------------------------------ the grouped shelf's owner
  void jwGridOperaterItemClickedWithBook(const std::shared_ptr<XRBook>& book, const std::shared_ptr<ui::View>& cellView,
                                         bool fromHeader) override;
  void jwGridOperaterStartLongPressed() override;
  void jwGridOperaterGroupWillOpen() override;
  void jwGridOperaterGroupDidOpen() override;
  void jwGridOperaterGroupClosed() override;
  void jwGridOperaterNoItem(bool none) override;
  void setGridOperater(std::shared_ptr<JWGridViewOperater> operater) { gridOperater_ = std::move(operater); }
  const std::shared_ptr<JWGridViewOperater>& gridOperater() const { return gridOperater_; }

  // ------------------------------------------------------------------ the shelf's other forms
  // Nothing in the shipped system shows them; the demo's scenes do. The grouped grid over the
  // grouped shelf model, fed by a new JWGridViewOperater, in place of the movable grid: a tap
  // opens a book (with the book animation) or a folder, a long press lifts a book to move it
  // or drop it onto another to make a folder.
  void showGroupedShelf();
  // The list: the whole library in TBItemSummaryCell rows, in place of the movable grid.
  void showListMode();

  // ------------------------------------------------------------------ state, for the program and tests
  int64_t downloadingBookNum() const { return downloadingBookNum_; }
  const std::shared_ptr<VQBookShelfItem>& shelfItem() const { return shelfItem_; }
  int64_t shelfFlag() const { return shelfItem_ ? shelfItem_->shelfFlag() : 0; }
  const std::shared_ptr<ui::ViewController>& readingVC() const { return readingVC_; }
  const std::shared_ptr<ui::NavigationController>& navReading() const { return navReading_; }
  const std::shared_ptr<RARFileListView>& fileListView() const { return fileListView_; }
  const std::vector<std::string>& archiveFileArray() const { return archiveFileArray_; }
  std::shared_ptr<OLBookSourceView> bookSourceView() const { return sourcePicker_ ? sourcePicker_->view() : nullptr; }
  const std::shared_ptr<XRBookShelfListView>& shelfListView() const { return shelfListView_; }
  // The selection: library positions.
  std::vector<int64_t> selection() const;
  size_t queuedUpdateRequests() const { return checkQueue_.size(); }
  bool bOpen() const { return bOpen_; }
  bool bGroupOpen() const { return bGroupOpen_; }
  // The book a grid position shows on the current shelf (null for a download tile or nothing).
  std::shared_ptr<XRBook> bookAtTile(int64_t index) const;

 private:
  std::shared_ptr<XRBookShelfViewController> self();
  std::shared_ptr<ui::NavigationController> navContainer();
  std::shared_ptr<ui::View> navView();
  bool allBooksShelf() const { return shelfFlag() == 0; }
  // The source picker over the navigation controller's view; the chosen source opens the book.
  void showSourcePicker(const std::shared_ptr<XRBook>& book);
  void openHouseAd(const std::shared_ptr<XRBook>& entry, bool fromList);
  void openDynamicAd();
  void presentFromNav(const std::shared_ptr<ui::ViewController>& page);
  void applyUpdateCheck(const std::shared_ptr<JWRequest>& request);
  void applyAdvertise(const VQAdvertiseAppRequest& request);
  void advanceCheckQueue(bool answered);
  // Puts the file at its place in Documents (`copy`, run on a worker under the busy indicator,
  // writes it there unless a file is there already), adds or moves its library entry, and
  // opens it half a second later.
  void takeInFile(const std::string& fullPath, std::function<bool(const std::string&)> copy);
  // The file is in the library: the shelf shows it and opens it half a second later.
  void tookInFile(const std::string& fullPath);
  void closeOpenBook();
  void scheduleOpen(const std::string& fullPath);
  void showToast(const std::string& text, double seconds);
  void alert(const std::string& message);
  void showArchivePicker(const std::string& folder, const std::string& title);
  void returnToAllBooksShelf();

  int64_t downloadingBookNum_ = 0;
  std::shared_ptr<ui::NavigationController> navReading_;
  std::vector<std::string> archiveFileArray_;
  std::string archiveFolder_;
  std::shared_ptr<RARFileListView> fileListView_;
  std::map<int64_t, int64_t> removeBookDic_;
  std::shared_ptr<OLShelfSourcePicker> sourcePicker_;
  std::vector<std::shared_ptr<JWRequest>> checkQueue_;
  std::shared_ptr<XRBookShelfListView> shelfListView_;
  std::shared_ptr<VQBookShelfItem> shelfItem_;
  std::shared_ptr<VQBookShelfItem> deleteShelfItem_;
  std::optional<std::string> lColorHex_;
  std::shared_ptr<VQAdvertiseAppRequest> advertiseRequest_;
  std::shared_ptr<JWGridViewOperater> gridOperater_;
  std::shared_ptr<ui::ViewController> readingVC_;
  std::shared_ptr<XRBook> beOpenBook_;
  std::shared_ptr<ui::View> cellView_;
  bool bOpen_ = false;
  bool bFromHeader_ = false;
  bool bGroupOpen_ = false;
  bool bShowedStatistics_ = false;
  uint64_t extractGeneration_ = 0;
  int importsInFlight_ = 0;                    // copies of taken-in files running on workers
  std::shared_ptr<base::Timer> uploadReload_;  // the reload after uploads and deletions
  std::vector<base::Observation> observations_;
};
