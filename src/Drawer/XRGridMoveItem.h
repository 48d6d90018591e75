#pragma once
// One item of the movable grid: a fixed-size view with a content view for subclasses to draw
// into, an edit mode and a selection that edit-mode taps toggle. Main thread only.
#include <memory>

#include "ui/View.h"

class XRGridMoveItem : public ui::View {
 public:
  // An item of `size` at the origin; call build() (or use create) before use.
  explicit XRGridMoveItem(gfx::Size size);
  static std::shared_ptr<XRGridMoveItem> create(gfx::Size size);
  virtual void build();

  gfx::Size itemSize() const { return size_; }
  const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
  gfx::Rect origenRect() const { return originRect_; }
  void setOrigenRect(const gfx::Rect& r) { originRect_ = r; }
  bool editMode() const { return editMode_; }
  virtual void setEditMode(bool on) { editMode_ = on; }
  // Toggles the selection (edit-mode taps); subclasses show it after calling this.
  virtual void doSelected() { selected_ = !selected_; }
  void setSelected(bool on) { selected_ = on; }
  bool isSelected() const { return selected_; }
  // Sent after every click (empty).
  virtual void clicked() {}

 private:
  std::shared_ptr<ui::View> contentView_;
  gfx::Rect originRect_;
  gfx::Size size_;
  bool editMode_ = false;
  bool selected_ = false;
};
