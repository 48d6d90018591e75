/*
 * Declares the object that the grid, the shelf header, the cells and the folder-name text field
 * all call back into, plus the delegate interface through which it reports book opens, long
 * presses, folder opening and closing, and emptiness to its owner. The grid and the delegate are
 * held only through weak pointers, so the owner must keep both alive, and the accessors return
 * null once either is destroyed. The edit flag, the current group index (initially -1) and the
 * items-per-line count (initially 3) are the state shared across callbacks. It derives from
 * enable_shared_from_this, so shared_from_this is valid only once a std::shared_ptr owns the
 * object.
 */
#pragma once
// The data source and delegate of the grouped grid shelf (CustomGridView over the grouped model
// JWGridBookManager): a top-level grid of books and folders, each folder cell a small grid of
// its own members (mini covers while closed, full covers while open), the latest-read header
// above the grid, selection and deletion in edit mode, dragging to reorder, to make folders and
// to take books out of them, and renaming the open folder. One object answers for the main grid
// (viewType 0) and for every folder cell (viewType 1).
//
// The grouped model is changed on the main thread only. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Drawer/CustomGridView.h"
#include "Drawer/XRGridCell.h"
#include "Drawer/XRShelfHeaderView.h"
#include "ui/TextField.h"

// Only shared_ptr references to XRBook appear here, so a forward declaration is enough.
class XRBook;

class JWGridViewOperaterDelegate {
 public:
  // The virtual destructor lets an owner be destroyed through a pointer to this interface.
  virtual ~JWGridViewOperaterDelegate() = default;
  // Open this book; `cellView` is a clear placeholder over the tapped cover.
  virtual void jwGridOperaterItemClickedWithBook(const std::shared_ptr<XRBook>& book,
                                                 const std::shared_ptr<ui::View>& cellView, bool fromHeader) = 0;
  virtual void jwGridOperaterStartLongPressed() = 0;
  virtual void jwGridOperaterGroupWillOpen() = 0;
  virtual void jwGridOperaterGroupDidOpen() = 0;
  virtual void jwGridOperaterGroupClosed() = 0;
  virtual void jwGridOperaterNoItem(bool none) = 0;
};

class JWGridViewOperater : public CustomGridViewDataSource,
                           public CustomGridViewDelegate,
                           public XRShelfHeaderViewDelegate,
                           public XRGridCellDelegate,
                           public ui::TextFieldDelegate,
                           public std::enable_shared_from_this<JWGridViewOperater> {
 public:
  // Kept as a compile-time string; the class does not change it.
  static constexpr const char* kTitle = "Pelmaro";
  // User-facing Chinese text saying an ad slot cannot be long-pressed.
  static constexpr const char* kLongPressRefused = "广告位不能长按";
  // User-facing Chinese text asking the user to pick the books to delete.
  static constexpr const char* kEmptySelection = "请选择要删除的书籍。";
  // User-facing Chinese text asking the user to pick the books whose cache should be deleted.
  static constexpr const char* kEmptySwapSelection = "请选择要删除缓存的书籍。";
  // User-facing Chinese confirmation asking whether to delete the cached chapters of the selected
  // books.
  static constexpr const char* kSwapDeleteMessage = "确认要删除选中书籍的缓存章节吗？";
  // User-facing Chinese text reporting that the cache was deleted.
  static constexpr const char* kSwapDeleted = "缓存删除成功";
  static constexpr double kHeaderLength = 150;

  JWGridViewOperater();

  // Only a weak reference is kept, so this does not extend the grid's lifetime.
  void setJwGridView(const std::shared_ptr<CustomGridView>& grid) { jwGridView_ = grid; }
  std::shared_ptr<CustomGridView> jwGridView() const { return jwGridView_.lock(); }
  // The argument is moved in, so the caller's weak_ptr is not copied a second time.
  void setDelegate(std::weak_ptr<JWGridViewOperaterDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<JWGridViewOperaterDelegate> delegate() const { return delegate_.lock(); }
  bool bInEdit() const { return bInEdit_; }
  int64_t curGroupIndex() const { return curGroupIndex_; }
  // Restores the same -1 the field starts with.
  void resetCurGroupIndex() { curGroupIndex_ = -1; }
  // No range check is done here, so the caller must pass a valid index or -1.
  void setCurGroupIndex(int64_t index) { curGroupIndex_ = index; }
  int64_t itemPerLine() const { return itemPerLine_; }
  // Static, so it does not read the instance's itemPerLine_, which starts at 3 whatever this
  // returns.
  static int64_t defaultItemPerLine();
  const std::shared_ptr<XRShelfHeaderView>& headerView() const { return headerView_; }

  gfx::Rect headerFirstItemFrame() const;
  void clickItemAtIndex(uint64_t index);
  void updateGroupName(const std::string& name);
  void doDelete();
  void doSwapDelete();

  // --- data source ---
  std::shared_ptr<CustomGridViewCell> feedsViewCellAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewCellNeedUpdateAtIndex(CustomGridView& view, uint64_t index) override;
  uint64_t numberOfCellsOfFeedsView(CustomGridView& view) override;
  void updateHeaderOfFeedsView(CustomGridView& view) override;
  uint64_t numberOfRowOfFeedsView(CustomGridView& view) override;
  uint64_t numberOfColumnOfFeedsView(CustomGridView& view) override;
  gfx::Size cellSizeOfFeedsView(CustomGridView& view) override;
  gfx::Size openCellSizeOfFeedsView(CustomGridView& view) override;
  std::shared_ptr<ui::View> viewForHeaderOfFeedsView(CustomGridView& view) override;
  std::shared_ptr<ui::View> viewForMarginHeaderOfFeedsView(CustomGridView& view) override;
  std::optional<double> lengthForHeaderOfFeedsView(CustomGridView& view) override;
  gfx::EdgeInsets paddingOfFeedsView(CustomGridView& view) override;
  // Every grid this object serves, main or folder, gets zero cell padding.
  gfx::EdgeInsets cellPaddingOfFeedsView(CustomGridView&) override { return {}; }
  gfx::EdgeInsets marginOfFeedsView(CustomGridView& view) override;
  gfx::Size spacingOfFeedsView(CustomGridView& view) override;

  // --- delegate ---
  bool feedsViewCanLongPressCellAtIndex(CustomGridView& view, uint64_t index) override;
  bool feedsViewCanMoveCellFromIndexToIndex(CustomGridView& view, uint64_t from, uint64_t to) override;
  bool feedsViewCanGroupCellFromIndexToIndex(CustomGridView& view, uint64_t from, uint64_t to) override;
  void feedsViewDidSelectCellAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewDidTapViewAtPoint(CustomGridView& view, gfx::Point point) override;
  void feedsViewLongPressedCellBeginAtIndexWithWindowPoint(CustomGridView& view, uint64_t index,
                                                           gfx::Point point) override;
  void feedsViewLongPressedCellEndAtIndexWithWindowPoint(CustomGridView& view, uint64_t index,
                                                         gfx::Point point) override;
  void feedsViewDidMoveCellFromIndexToIndex(CustomGridView& view, uint64_t from, uint64_t to) override;
  void feedsViewDidInsertCellAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewDidCovertCellToGroupAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewDidCovertGroupToCellAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewDidMoveCellFromIndexToGroupIndexInnerIndex(CustomGridView& view, uint64_t from, uint64_t group,
                                                           uint64_t inner) override;
  void feedsViewDidMoveCellOutFromGroupIndexColumnIndexToIndex(CustomGridView& view, uint64_t group, uint64_t inner,
                                                               uint64_t to) override;
  void feedsViewDidRemoveGroupAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewWillOpenGroupAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewDidOpenGroupAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewWillCloseGroupAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewAnimationCloseGroupAtIndex(CustomGridView& view, uint64_t index) override;
  void feedsViewDidCloseGroupAtIndex(CustomGridView& view, uint64_t index) override;

  // --- header ---
  int64_t itemNumOfHeaderView() override;
  std::shared_ptr<XRShelfHeaderItem> shelfHeaderViewItemAtIndex(XRShelfHeaderView& header, int64_t index) override;
  void shelfHeaderViewItemClickedAtIndex(XRShelfHeaderView& header, int64_t index, const gfx::Rect& frame) override;
  void shelfHeaderViewCloseClickedAtIndex(XRShelfHeaderView& header, int64_t index) override;

  // --- cells and the folder name ---
  void xrGridCellSelected(XRGridCell& cell) override;
  bool textFieldShouldEndEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  // Static, so it decides from the passed grid alone and reads no member state.
  static bool isOpenGroup(CustomGridView& view);
  // Static and takes no arguments, so its result cannot depend on a particular grid or instance.
  static int64_t screenClass();
  double mainGridWidth() const;
  std::shared_ptr<ui::View> placeholderFor(CustomGridView& grid, uint64_t index, double dx) const;
  void setMemberLabelsHidden(CustomGridView& grid, uint64_t index, bool hidden);
  // The two flags carry the group state from before the deletion into this shared final step,
  // which doDelete and doSwapDelete can both use.
  void finishDeletion(bool groupWasOpen, bool groupEmptied);

  // Held strongly, so the header view lives as long as this object and the reference returned by
  // headerView() stays valid while the object exists.
  std::shared_ptr<XRShelfHeaderView> headerView_;
  // Starts false; only the getter is public, so edit mode is changed only inside the class.
  bool bInEdit_ = false;
  // A signed type, so -1 can sit beside valid indices, which are otherwise unsigned in the grid
  // callbacks.
  int64_t curGroupIndex_ = -1;
  int64_t itemPerLine_ = 3;
  // Weak to avoid an ownership cycle with a grid that also refers back to its data source and
  // delegate.
  std::weak_ptr<CustomGridView> jwGridView_;
  // Weak, so a destroyed delegate is seen as null through delegate() and must be checked before
  // each call.
  std::weak_ptr<JWGridViewOperaterDelegate> delegate_;
};
