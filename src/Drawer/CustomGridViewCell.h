#pragma once
// The base of every grid cell. A cell is a grid in its own right (viewType 1): a cell whose
// isGroup is on is a folder that lays out its own cells with the same engine. The hooks are
// empty, for subclasses; the grid sends them. Create with CustomGridView::make<T>(frame).
// Main thread only.
#include <cstdint>
#include <string>

#include "Drawer/CustomGridView.h"

class CustomGridViewCell : public CustomGridView {
 public:
  explicit CustomGridViewCell(const gfx::Rect& frame);

  bool isLongPressed() const { return isLongPressed_; }
  void setIsLongPressed(bool on) { isLongPressed_ = on; }
  bool isGroup() const { return isGroup_; }
  void setIsGroup(bool on) { isGroup_ = on; }
  bool isGroupOpen() const { return isGroupOpen_; }
  void setIsGroupOpen(bool on) { isGroupOpen_ = on; }
  const std::string& identify() const { return identify_; }
  void setIdentify(std::string id) { identify_ = std::move(id); }
  uint64_t index() const { return index_; }
  void setIndex(uint64_t i) { index_ = i; }

  // Before the grid hands a pooled cell out again: no group, no data source or delegate,
  // taps and long presses off.
  virtual void prepareForReuse();
  // The touch began on the cell's content / ended or was cancelled (also after a selecting tap).
  virtual void touchDown() {}
  virtual void touchUp() {}
  // Lifted for dragging; released and returning to its slot; released over a highlighted
  // cell, about to join its group.
  virtual void longPressedBegin() {}
  virtual void longPressedEnd() {}
  virtual void longPressedCancel() {}
  // To the dragged cell when a target is highlighted or loses the highlight.
  virtual void hoverOverGroupZone() {}
  virtual void hoverOutGroupZone() {}
  // To the target cell (and to a cell just made a group / a group receiving a cell).
  virtual void beInGroupZone() {}
  virtual void beOutGroupZone() {}
  // Never sent by the grid.
  virtual void beginOpenGroup() {}
  virtual void beginCloseGroup() {}
  virtual void printBookTilte() {}

 protected:
  void build() override;

 private:
  bool isLongPressed_ = false;
  bool isGroup_ = false;
  bool isGroupOpen_ = false;
  std::string identify_;
  uint64_t index_ = 0;
};
