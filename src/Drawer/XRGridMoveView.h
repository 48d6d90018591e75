#pragma once
// A vertically scrolling grid of fixed-size items, a fixed number per line, with an optional
// header above the items that hides until the user pulls down. A tap clicks an item (and in
// edit mode toggles its selection); a long press lifts an item that then follows the finger,
// shrinks and fades over the delete area, and dropped there is removed after a confirmation
// alert. Items never change places by dragging. Create with XRGridMoveView::create.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Drawer/XRGridMoveItem.h"
#include "ui/GestureRecognizer.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

class XRGridMoveView;

class XRGridMoveDataSource {
 public:
  virtual ~XRGridMoveDataSource() = default;
  virtual int64_t numOfItems() = 0;
  virtual std::shared_ptr<XRGridMoveItem> xrGridMoveViewItemAtIndex(XRGridMoveView& view, int64_t index) = 0;
};

class XRGridMoveDelegate {
 public:
  virtual ~XRGridMoveDelegate() = default;
  virtual void xrGridMoveViewClickedItemAtIndex(XRGridMoveView& view, int64_t index) = 0;
  virtual bool xrGridMoveViewCanMoveItemAtIndex(XRGridMoveView& view, int64_t index) = 0;
  virtual bool xrGridMoveViewCanDeleteItemAtIndex(XRGridMoveView& view, int64_t index) = 0;
  // Confirmed: the item at the index is to go (the data source counts one fewer afterwards).
  virtual void xrGridMoveViewDeleteItemAtIndex(XRGridMoveView& view, int64_t index) = 0;
  // The dragged item entered (yes) or left (no) the delete area.
  virtual void xrGridMoveViewItemInsideDeleteRect(XRGridMoveView& view, bool inside) = 0;
  // A drag of the item began (yes) or ended (no).
  virtual void xrGridMoveViewInEditModeItemAtIndex(XRGridMoveView& view, bool editMode, int64_t index) = 0;
};

class XRGridMoveView : public ui::View, public ui::GestureRecognizerDelegate, public ui::ScrollViewDelegate {
 public:
  static std::shared_ptr<XRGridMoveView> create(const gfx::Rect& frame);
  explicit XRGridMoveView(const gfx::Rect& frame);

  // Stores it and loads the items (held weakly).
  void setDataSource(std::weak_ptr<XRGridMoveDataSource> dataSource);
  std::shared_ptr<XRGridMoveDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<XRGridMoveDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<XRGridMoveDelegate> delegate() const { return delegate_.lock(); }
  void reloadData();
  // Null outside the items.
  std::shared_ptr<XRGridMoveItem> itemAtIndex(int64_t index) const;
  int64_t itemCount() const { return static_cast<int64_t>(itemsArray_.size()); }
  bool editMode() const { return editMode_; }
  void setEditMode(bool on);
  int64_t itemsPerLine() const { return itemsPerLine_; }
  void setItemsPerLine(int64_t n);
  // The delete area, in the grid's coordinates.
  gfx::Rect deleteItemRect() const { return deleteItemRect_; }
  void setDeleteItemRect(const gfx::Rect& r) { deleteItemRect_ = r; }
  const std::string& deleteTitle() const { return deleteTitle_; }
  void setDeleteTitle(std::string t) { deleteTitle_ = std::move(t); }
  const std::string& deleteMessage() const { return deleteMessage_; }
  void setDeleteMessage(std::string m) { deleteMessage_ = std::move(m); }
  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
  void setHeaderView(std::shared_ptr<ui::View> header);
  const std::shared_ptr<ui::ScrollView>& contentView() const { return contentView_; }
  int64_t longPressedItemIndex() const { return longPressedItemIndex_; }
  bool isLongPressMode() const { return longPressMode_; }
  // The frame of the item at an index by the layout formula.
  gfx::Rect frameOfItemAtIndex(int64_t index) const;

  // The confirmation alert's answer (0 cancel, 1 confirm).
  void alertViewClickedButtonAtIndex(int buttonIndex);
  void layoutSubviews() override;
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;

 private:
  void build();
  void loadItems();
  void initItemSize();
  void initItemMargin(double width);
  int64_t itemIndexAtLongPressed(gfx::Point p) const;
  static bool isPointInsideRect(gfx::Point p, const gfx::Rect& r);
  void tap(ui::GestureRecognizer& r);
  void longGesAction(ui::GestureRecognizer& r);
  void endLongPressedMode();
  void itemAnimationInDeleteRect(const std::shared_ptr<XRGridMoveItem>& item, bool inside);
  void deleteItemAtIndex(int64_t index);
  void itemAnimationToDelete(const std::shared_ptr<XRGridMoveItem>& item);
  void reLayout();
  void setEditModeUI(bool show);

  std::shared_ptr<ui::LongPressGestureRecognizer> longGes_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  bool longPressMode_ = false;
  int64_t longPressedItemIndex_ = -1;
  gfx::Rect deleteItemRect_;
  int64_t itemsPerLine_ = 3;
  int64_t itemsNum_ = 0;
  std::vector<std::shared_ptr<XRGridMoveItem>> itemsArray_;
  gfx::Size itemSize_;
  double itemMargin_ = 0;
  std::shared_ptr<ui::ScrollView> contentView_;
  bool itemInDeleteRect_ = false;
  std::weak_ptr<XRGridMoveDelegate> delegate_;
  std::weak_ptr<XRGridMoveDataSource> dataSource_;
  std::string deleteTitle_, deleteMessage_;
  int64_t tmpDeleteIndex_ = -1;
  std::shared_ptr<ui::View> headerView_;
  bool editMode_ = false;
};
