#pragma once
// The drawer edition's grid engine. It lays the cells of its data source out in rows and
// columns inside its own scroll view (vertically or horizontally, optionally in pages),
// realises only the cells whose slots meet the visible range and keeps idle cells in pools
// by identifier, shows a header inside the scrolled content and a fixed margin header above
// it, lets a long-pressed cell be dragged (auto-scrolling near the edges, moving among the
// other cells, grouping onto them), and opens and closes groups (folders). A cell is itself
// a grid (CustomGridViewCell), so a group lays out its books with the same engine and
// shares the outer grid's pools, data source and delegate.
//
// Create grids and cells with CustomGridView::make<T>(frame). Data source and delegate are
// held weakly. Indexes are slot indexes of the grid that sends them; window points are in
// the window's coordinates. Main thread only.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Drawer/CustomGridScrollView.h"
#include "Drawer/CustomGridViewCellInfo.h"
#include "gfx/Geometry.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/View.h"

class CustomGridView;
class CustomGridViewCell;

// What the grid asks for. The three pure methods are required; every other answer has the
// default that stands for "not implemented".
class CustomGridViewDataSource {
 public:
  virtual ~CustomGridViewDataSource() = default;
  // The cell for a slot (every slot needs one).
  virtual std::shared_ptr<CustomGridViewCell> feedsViewCellAtIndex(CustomGridView& view, uint64_t index) = 0;
  // Right after a cell has been placed.
  virtual void feedsViewCellNeedUpdateAtIndex(CustomGridView& view, uint64_t index) = 0;
  virtual uint64_t numberOfCellsOfFeedsView(CustomGridView& view) = 0;
  // After the header's frame is set.
  virtual void updateHeaderOfFeedsView(CustomGridView& /*view*/) {}
  virtual uint64_t numberOfRowOfFeedsView(CustomGridView& /*view*/) { return 0; }
  virtual uint64_t numberOfColumnOfFeedsView(CustomGridView& /*view*/) { return 0; }
  virtual gfx::Size cellSizeOfFeedsView(CustomGridView& /*view*/) { return {}; }
  // The size of an open group.
  virtual gfx::Size openCellSizeOfFeedsView(CustomGridView& /*view*/) { return {}; }
  // Null keeps the current header / margin header.
  virtual std::shared_ptr<ui::View> viewForHeaderOfFeedsView(CustomGridView& /*view*/) { return nullptr; }
  virtual std::shared_ptr<ui::View> viewForMarginHeaderOfFeedsView(CustomGridView& /*view*/) { return nullptr; }
  // nullopt: no header (length 0).
  virtual std::optional<double> lengthForHeaderOfFeedsView(CustomGridView& /*view*/) { return std::nullopt; }
  // Insets of the content.
  virtual gfx::EdgeInsets paddingOfFeedsView(CustomGridView& /*view*/) { return {}; }
  // Inset of each cell's root view inside the cell.
  virtual gfx::EdgeInsets cellPaddingOfFeedsView(CustomGridView& /*view*/) { return {}; }
  // Insets of the scroll view inside the grid.
  virtual gfx::EdgeInsets marginOfFeedsView(CustomGridView& /*view*/) { return {}; }
  // Gaps between cells (width between columns, height between rows).
  virtual gfx::Size spacingOfFeedsView(CustomGridView& /*view*/) { return {}; }
  // Edge zones where a dragged cell makes the grid scroll.
  virtual gfx::EdgeInsets scrollZoneOfFeedsView(CustomGridView& /*view*/) { return {100, 40, 100, 40}; }
  // Never asked by the grid.
  virtual gfx::Rect groupOpenRectOfFeedsView(CustomGridView& /*view*/) { return {}; }
  virtual gfx::Size cellSizeOfFeedsViewAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) { return {}; }
  // The frame of one slot in custom-size mode; nullopt keeps the slot's old frame.
  virtual std::optional<gfx::Rect> feedsViewFrameAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {
    return std::nullopt;
  }
};

// What the grid asks and tells. Every method is optional; the defaults stand for "not
// implemented".
class CustomGridViewDelegate {
 public:
  virtual ~CustomGridViewDelegate() = default;
  // --- questions ---
  virtual bool feedsViewCanTouchCellAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) { return true; }
  virtual bool feedsViewCanLongPressCellAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) { return true; }
  // Without a yes the dragged cell neither moves nor groups.
  virtual bool feedsViewCanMoveCellFromIndexToIndex(CustomGridView& /*view*/, uint64_t /*from*/, uint64_t /*to*/) {
    return false;
  }
  virtual bool feedsViewCanGroupCellFromIndexToIndex(CustomGridView& /*view*/, uint64_t /*from*/, uint64_t /*to*/) {
    return false;
  }
  // Yes: the released cell does not fly back to its slot.
  virtual bool isLongPressedCellDeleted() { return false; }
  // Yes keeps a drag inside an open group.
  virtual bool isCurInMultiSelectionMode() { return false; }
  // No: the margin header of an opening group is placed by the open animation.
  virtual bool isShowMarginHeaderAfterOpenAnimation() { return true; }
  // Never sent by the grid.
  virtual uint64_t getGroupIndexByGroupIndentify(const std::string& /*identify*/) { return 0; }
  virtual bool feedsViewCanSelectCellAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) { return true; }
  // --- taps and scrolling ---
  virtual void feedsViewDidSelectCellAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewDidTapViewAtPoint(CustomGridView& /*view*/, gfx::Point /*point*/) {}
  // A tap on the margin header; false (the default) stands for "not implemented", and the tap
  // is then reported by feedsViewDidTapViewAtPoint.
  virtual bool tapHeaderOfFeedsView(CustomGridView& /*view*/) { return false; }
  virtual void feedsViewPullDownScrollView(CustomGridView& /*view*/, ui::ScrollView& /*scrollView*/) {}
  virtual void feedsViewEndPullDownScrollView(CustomGridView& /*view*/, ui::ScrollView& /*scrollView*/) {}
  virtual void feedsViewPageCountChangeTo(CustomGridView& /*view*/, uint64_t /*count*/) {}
  virtual void feedsViewPageIndexChangeTo(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void scrollViewWillBeginDragging(ui::ScrollView& /*scrollView*/) {}
  virtual void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& /*scrollView*/, bool /*decelerate*/) {}
  virtual void scrollViewDidScroll(ui::ScrollView& /*scrollView*/) {}
  virtual void scrollViewDidEndDecelerating(ui::ScrollView& /*scrollView*/) {}
  // --- dragging ---
  virtual void feedsViewLongPressedCellBeginAtIndexWithWindowPoint(CustomGridView& /*view*/, uint64_t /*index*/,
                                                                   gfx::Point /*point*/) {}
  virtual void feedsViewLongPressedCellChangedAtIndexWithWindowPoint(CustomGridView& /*view*/, uint64_t /*index*/,
                                                                     gfx::Point /*point*/) {}
  virtual void feedsViewLongPressedCellEndAtIndexWithWindowPoint(CustomGridView& /*view*/, uint64_t /*index*/,
                                                                 gfx::Point /*point*/) {}
  virtual void longPressedHeaderOfFeedsView(CustomGridView& /*view*/) {}
  virtual void feedsViewDidMoveCellFromIndexToIndex(CustomGridView& /*view*/, uint64_t /*from*/, uint64_t /*to*/) {}
  virtual void feedsViewDidInsertCellAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  // --- groups ---
  virtual void feedsViewDidCovertCellToGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewDidCovertGroupToCellAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewDidMoveCellFromIndexToGroupIndexInnerIndex(CustomGridView& /*view*/, uint64_t /*from*/,
                                                                   uint64_t /*group*/, uint64_t /*inner*/) {}
  virtual void feedsViewDidMoveCellOutFromGroupIndexColumnIndexToIndex(CustomGridView& /*view*/, uint64_t /*group*/,
                                                                       uint64_t /*inner*/, uint64_t /*to*/) {}
  virtual void feedsViewDidRemoveGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewWillOpenGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  // Inside the open animation: changes made here animate.
  virtual void feedsViewAnimationOpenGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewDidOpenGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewWillCloseGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewAnimationCloseGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
  virtual void feedsViewDidCloseGroupAtIndex(CustomGridView& /*view*/, uint64_t /*index*/) {}
};

class CustomGridView : public ui::View,
                       public ui::ScrollViewDelegate,
                       public CustomGridScrollViewDelegate,
                       public ui::GestureRecognizerDelegate {
 public:
  // The none value of the open index.
  static constexpr uint64_t kNotFound = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  using CellPtr = std::shared_ptr<CustomGridViewCell>;
  using CellPool = std::map<std::string, std::vector<CellPtr>>;

  // A grid (or cell) with its views and defaults built.
  template <class T = CustomGridView, class... Args>
  static std::shared_ptr<T> make(const gfx::Rect& frame, Args&&... args) {
    auto v = std::make_shared<T>(frame, std::forward<Args>(args)...);
    v->build();
    return v;
  }
  explicit CustomGridView(const gfx::Rect& frame);
  ~CustomGridView() override;

  // --- configuration ---
  void setDataSource(std::weak_ptr<CustomGridViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<CustomGridViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<CustomGridViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<CustomGridViewDelegate> delegate() const { return delegate_.lock(); }
  bool isVerticalScroll() const { return isVerticalScroll_; }
  void setIsVerticalScroll(bool on) { isVerticalScroll_ = on; }
  bool isOrderInVertical() const { return isOrderInVertical_; }
  void setIsOrderInVertical(bool on) { isOrderInVertical_ = on; }
  bool isCellSizeCustom() const { return isCellSizeCustom_; }
  void setIsCellSizeCustom(bool on) { isCellSizeCustom_ = on; }
  bool pagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool on);
  bool canPage() const { return canPage_; }
  void setCanPage(bool on);
  bool needSizeToFit() const { return needSizeToFit_; }
  void setNeedSizeToFit(bool on) { needSizeToFit_ = on; }
  bool isNewCellInBack() const { return isNewCellInBack_; }
  void setIsNewCellInBack(bool on) { isNewCellInBack_ = on; }
  bool openGroupInsert() const { return openGroupInsert_; }
  void setOpenGroupInsert(bool on) { openGroupInsert_ = on; }
  bool canTap() const { return canTap_; }
  // Adds or removes the tap recognizer.
  void setCanTap(bool on);
  bool canResponseLongPressGesture() const { return canResponseLongPressGesture_; }
  // Adds or removes the long-press recognizer that starts drags.
  void setCanResponseLongPressGesture(bool on);
  bool canDrag() const { return canDrag_; }
  void setCanDrag(bool on) { canDrag_ = on; }
  bool bIgnorLongPress() const { return bIgnorLongPress_; }
  void setBIgnorLongPress(bool on) { bIgnorLongPress_ = on; }
  double groupRatio() const { return groupRatio_; }
  void setGroupRatio(double r) { groupRatio_ = r; }
  uint64_t cachedRow() const { return cachedRow_; }
  void setCachedRow(uint64_t n) { cachedRow_ = n; }
  gfx::EdgeInsets cachePadding() const { return cachePadding_; }
  void setCachePadding(const gfx::EdgeInsets& p) { cachePadding_ = p; }
  gfx::Size cacheRatio() const { return cacheRatio_; }
  void setCacheRatio(gfx::Size r) { cacheRatio_ = r; }
  int32_t viewType() const { return viewType_; }
  void setViewType(int32_t t) { viewType_ = t; }
  bool customNeedCellScroll() const { return customNeedCellScroll_; }
  void setCustomNeedCellScroll(bool on) { customNeedCellScroll_ = on; }
  gfx::Rect customCellScrollFrame() const { return customCellScrollFrame_; }
  void setCustomCellScrollFrame(const gfx::Rect& r) { customCellScrollFrame_ = r; }
  bool bEditMode() const { return bEditMode_; }
  void setBEditMode(bool on) { bEditMode_ = on; }
  bool customNeedsLayout() const { return customNeedsLayout_; }
  void setCustomNeedsLayout(bool on);
  const std::shared_ptr<ui::ImageView>& groupMaskView() const { return groupMaskView_; }
  void setGroupMaskView(std::shared_ptr<ui::ImageView> v) { groupMaskView_ = std::move(v); }
  int32_t frameMode() const { return frameMode_; }
  void setFrameMode(int32_t m) { frameMode_ = m; }
  uint64_t categoryIndex() const { return categoryIndex_; }
  void setCategoryIndex(uint64_t i) { categoryIndex_ = i; }
  double moveRatio() const { return moveRatio_; }
  void setMoveRatio(double r) { moveRatio_ = r; }
  gfx::Color bodyColor() const { return bodyColor_; }
  void setBodyColor(const gfx::Color& c) { bodyColor_ = c; }

  // --- views ---
  const std::shared_ptr<ui::View>& rootView() const { return rootView_; }
  const std::shared_ptr<ui::ImageView>& groupBackView() const { return groupBackView_; }
  const std::shared_ptr<CustomGridScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  const std::shared_ptr<ui::View>& marginHeaderView() const { return marginHeaderView_; }

  // --- layout values read at the last reload ---
  uint64_t numOfRow() const { return numOfRow_; }
  uint64_t numOfColumn() const { return numOfColumn_; }
  uint64_t numOfCell() const { return numOfCell_; }
  uint64_t numOfPage() const { return numOfPage_; }
  uint64_t numOfPageCell() const { return numOfPageCell_; }
  gfx::Size cellSize() const { return cellSize_; }
  gfx::Size openCellSize() const { return openCellSize_; }
  gfx::Size spacingSize() const { return spacingSize_; }
  gfx::EdgeInsets padding() const { return padding_; }
  gfx::EdgeInsets innerPadding() const { return innerPadding_; }
  gfx::EdgeInsets margin() const { return margin_; }
  gfx::EdgeInsets scrollZone() const { return scrollZone_; }
  double headerLength() const { return headerLength_; }
  const std::vector<std::shared_ptr<CustomGridViewCellInfo>>& cellsInfoArray() const { return cellsInfoArray_; }
  // The pools the grid takes cells from and gives them back to: its own, or those of the grid it
  // lies in (a cell shares them while its grid lives).
  std::shared_ptr<CellPool> reusedCellsDictionary() const;
  std::vector<std::shared_ptr<ui::View>>& shelfBgViewAry() { return shelfBgViewAry_; }
  void setFirstCell(CellPtr cell) { firstCell_ = std::move(cell); }

  // --- reload and reuse ---
  void reloadData();
  // Reloads and scrolls to a content offset along the axis.
  void reloadDataAtLocation(double location);
  void reloadDataAtPage(uint64_t page);
  // Drops every cell (into the pools) and closes the open group.
  void clear();
  void clearAndReload();
  void reloadCellAtIndex(uint64_t index);
  void updateScrollViewFrame();
  void refreshView() {}
  void printSubViews() {}
  // A cell of the identifier to reuse for the slot, or null (see the pools).
  CellPtr dequeueReusableCellWithIdentifier(const std::string& identifier, uint64_t index);

  // --- queries ---
  CellPtr cellAtIndex(uint64_t index) const;
  // The cell at an inner index of the group at a top-level index; the top-level cell itself
  // when it is no group.
  CellPtr cellAtGroupIndex(uint64_t groupIndex, uint64_t innerIndex) const;
  gfx::Rect cellRectAtIndex(uint64_t index) const;
  CellPtr lastCell() const;
  bool isVisibleAtIndex(uint64_t index) const;
  bool isScrolling() const { return isScrolling_; }
  double curLocation() const;
  std::vector<CellPtr> cachedCellsArray() const { return visibleCellsSet_; }
  uint64_t cellsCount() const { return cellsInfoArray_.size(); }
  uint64_t pageIndex() const;
  double contentHeight();
  uint64_t longPressCellIndex() const;
  bool isDoingAnimation() const { return isDoingAnimation_; }
  uint64_t groupOpenIndex() const { return groupOpenIndex_; }
  const CellPtr& groupOpenCell() const { return groupOpenCell_; }
  const CellPtr& longPressedCell() const { return longPressedCell_; }
  bool inLongPress() const { return inLongPress_; }
  bool inScrollZone() const { return inScrollZone_; }
  double scrollRate() const { return scrollRate_; }
  bool inGroupZoneActive() const { return inGroupZoneActive_; }

  // --- scrolling ---
  void scrollToPageIndex(uint64_t page, bool animated);
  void scrollToIndexAnimated(uint64_t index, bool animated);
  void scrollToIndexOfGroupInexAnimated(uint64_t innerIndex, uint64_t groupIndex, bool animated);
  void scrollToLocationAnimated(double location, bool animated);
  void scrollToLocationReloadCellAnimated(double location, bool reloadCell, bool animated);
  void updateContentInset(const gfx::EdgeInsets& insets);
  void scrollBarDraggingAtOffset(double offset);
  void scrollBarDragCancelOffset(double offset);
  void scrollBarDragEndOffset(double offset);
  void refreshScrollBar() {}
  void hideScrollBar() {}

  // --- touches and gestures ---
  void handleTap(ui::GestureRecognizer& recognizer);
  void handleLongPress(ui::GestureRecognizer& recognizer);
  void cancelEnterGroupZone();

  // --- edits (the data source already answers for the new layout) ---
  void insertCellAtIndex(uint64_t index, bool animated);
  void removeCellAtIndex(uint64_t index, bool animated);
  void moveCellFromIndexToIndexAnimated(uint64_t from, uint64_t to, bool animated);
  void moveCellFromIndexes(const std::vector<int64_t>& indexes, uint64_t to, bool animated);

  // --- groups ---
  void groupOpenAtIndex(uint64_t index, bool animated);
  void groupCloseAnimated(bool animated);
  void moveCellFromIndexToGroupIndexInnerIndexAnimated(uint64_t from, uint64_t group, uint64_t inner, bool animated);
  void moveCellOutFromGroupIndex(uint64_t group, uint64_t inner, bool animated);

  // --- platform hooks ---
  void layoutSubviews() override;
  void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
  void customGridScrollViewTouchBeginAtPoint(gfx::Point point) override;
  void customGridScrollViewTouchCancelAtPoint(gfx::Point point) override;
  bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;
  bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                           ui::GestureRecognizer& other) override;

 protected:
  // Builds the views and defaults (make() calls it once).
  virtual void build();
  std::shared_ptr<CustomGridView> self() { return std::static_pointer_cast<CustomGridView>(shared()); }

 private:
  friend class CustomGridViewCell;
  // reading the data source and laying out
  void readDataSource();
  void layoutSlot(uint64_t i);
  gfx::Size scrollSize() const;
  void updateContentSize();
  std::pair<double, double> visibleRange() const;
  bool meetsRange(const CustomGridViewCellInfo& info) const;
  void fetchHeaders();
  void realiseCellsAtReload();
  void realiseCellsOnScroll();
  void createVisibleCellWithInfo(CustomGridViewCellInfo& info);
  void placeCellFrame(CustomGridViewCell& cell, const gfx::Rect& frame);
  void invalidateCell(const CellPtr& cell);
  void takeCellAway(CustomGridViewCellInfo& info, bool invalidate);
  void removeFromVisible(const CellPtr& cell);
  void pinMarginHeader();
  void detachScrollDelegates();
  // The cell takes its cells from this grid's pools and gives them back there.
  void sharePoolsWith(CustomGridViewCell& cell) const;
  void attachScrollDelegates();
  // hit tests
  CellPtr cellAtPoint(gfx::Point scrollPoint) const;
  CellPtr contentTouchedCellAtPoint(gfx::Point scrollPoint) const;
  // dragging
  std::shared_ptr<ui::View> dragLayer() const;
  void longPressStep(ui::GestureRecognizer* recognizer, bool fromGesture);
  void dragBegan(ui::GestureRecognizer& r);
  void dragChanged(ui::GestureRecognizer& r, bool fromGesture);
  void dragEnded(ui::GestureRecognizer& r, ui::GestureState state);
  int enterScrollZone(ui::GestureRecognizer& r) const;
  void animationScrollStep();
  void enterMoveCellMode();
  void enterActiveGroupMode();
  void enterGroupMode();
  void enterGroupOutMode();
  void cellAnimationIsEnterGroup(bool on);
  void beEnteredGroupZone(CustomGridView& outer);
  void beOutOfGroupZone();
  void performLater(const void* key, double delay, void (CustomGridView::*step)());
  // moving slot contents
  void forwardShift(uint64_t from, uint64_t to, std::vector<CellPtr>& moved);
  void backwardShift(uint64_t from, uint64_t to, std::vector<CellPtr>& moved);
  void shiftReceive(uint64_t receiving, uint64_t giving, std::vector<CellPtr>& moved);
  void animateCells(const std::vector<CellPtr>& cells, double duration);
  void removeSlot(uint64_t index, bool pool, bool animated);
  // groups
  CellPtr convertCellToGroup(uint64_t index, bool animated);
  void convertGroupToCell(uint64_t index);
  void insertForeignCell(const CellPtr& cell, uint64_t index, bool animated);
  void openFloatGroupAnimation();
  void closeFloatGroupAnimation();
  void openInsertGroupAnimation();
  void closeInsertGroupAnimationAndOpenIndex(uint64_t next);
  void groupCloseAnimatedOpen(bool animated, uint64_t next);
  uint64_t slotCount() const { return cellsInfoArray_.size(); }

  std::weak_ptr<CustomGridViewDataSource> dataSource_;
  std::weak_ptr<CustomGridViewDelegate> delegate_;
  bool isVerticalScroll_ = false, isOrderInVertical_ = false, isCellSizeCustom_ = false;
  bool pagingEnabled_ = false, canPage_ = false, needSizeToFit_ = false, isNewCellInBack_ = false;
  bool openGroupInsert_ = false, canTap_ = false, canResponseLongPressGesture_ = false, canDrag_ = false;
  bool bIgnorLongPress_ = false, customNeedCellScroll_ = false, bEditMode_ = false, customNeedsLayout_ = false;
  double groupRatio_ = 0.17777, moveRatio_ = 0;
  uint64_t cachedRow_ = 0, categoryIndex_ = 0;
  gfx::EdgeInsets cachePadding_;
  gfx::Size cacheRatio_;
  int32_t viewType_ = 0, frameMode_ = 0;
  gfx::Rect customCellScrollFrame_;
  std::shared_ptr<ui::ImageView> groupMaskView_;
  gfx::Color bodyColor_ = gfx::Color::clear();

  std::shared_ptr<ui::View> rootView_;
  std::shared_ptr<ui::ImageView> groupBackView_;
  std::shared_ptr<CustomGridScrollView> scrollView_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::View> marginHeaderView_;

  uint64_t numOfRow_ = 0, numOfColumn_ = 0, numOfCell_ = 0, numOfPage_ = 0, numOfPageCell_ = 0;
  gfx::Size cellSize_, openCellSize_, spacingSize_;
  gfx::EdgeInsets padding_, innerPadding_, margin_, scrollZone_{100, 40, 100, 40};
  double headerLength_ = 0;

  std::vector<std::shared_ptr<CustomGridViewCellInfo>> cellsInfoArray_;
  std::vector<CellPtr> visibleCellsSet_;
  std::shared_ptr<CellPool> ownCellsDictionary_;
  // The pools of the grid this cell lies in. Weak: the pools hold the idle cells, and a cell
  // holding them back would keep itself, its views and every idle cell alive for ever.
  std::weak_ptr<CellPool> sharedCellsDictionary_;
  CellPtr firstCell_;
  std::vector<std::shared_ptr<ui::View>> shelfBgViewAry_;
  uint64_t groupOpenIndex_ = kNotFound;
  CellPtr groupOpenCell_;
  bool isScrolling_ = false;
  bool isDoingAnimation_ = false;
  bool delegatesAttached_ = true;

  // dragging
  CellPtr longPressedCell_, draggingTouchedCell_, touchDownCell_;
  std::shared_ptr<ui::GestureRecognizer> lastLongPressGesture_;
  gfx::Point activeCellOffset_;
  bool inLongPress_ = false, inScrollZone_ = false, inMoveZone_ = false, inGroupZone_ = false;
  bool inGroupZoneActive_ = false, inGroupOutZone_ = false, canGroupOut_ = false;
  double enterScrollZoneStartTime_ = 0, scrollRate_ = 0;
  uint64_t enterMoveZoneIndex_ = 0, enterGroupZoneIndex_ = 0;
  uint64_t isConvertFromCell_ = 0;
  bool scrollStepPending_ = false;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPressGesture_;
  std::shared_ptr<ui::TapGestureRecognizer> tapGesture_;
  // keys of the delayed steps (one pending perform per step)
  char moveKey_ = 0, highlightKey_ = 0, groupKey_ = 0, groupOutKey_ = 0, scrollKey_ = 0, scrollBarKey_ = 0;
};
