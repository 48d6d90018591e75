#pragma once
// A one-row, horizontally scrolling strip of tappable items that a delegate supplies, with
// the current item outlined. The items are built on the first layout and again only after
// reloadData; a tap on another item reports it and moves the outline. Main thread only.
#include <cstdint>
#include <memory>

#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

class XRItemPickerView;

// An item of the picker (it marks the picker's items among its subviews).
class XRPickerItem : public ui::Button {
 public:
  using ui::Button::Button;
};

class XRItemPickerViewDelegate {
 public:
  virtual ~XRItemPickerViewDelegate() = default;
  virtual gfx::Size sizeOfItemAtIndex(int64_t index) = 0;
  virtual std::shared_ptr<XRPickerItem> itemAtIndex(int64_t index) = 0;
  virtual int64_t numberOfItem() = 0;
  virtual void itemPickerItemClickedAtIndex(XRItemPickerView& picker, int64_t index) = 0;
  // The item to outline; a value outside the items outlines none.
  virtual int64_t curItemIndex() = 0;
};

class XRItemPickerView : public ui::ScrollView {
 public:
  static constexpr double kItemGap = 10;
  static constexpr const char* kOutlineColor = "ff6418";

  explicit XRItemPickerView(const gfx::Rect& frame);
  static std::shared_ptr<XRItemPickerView> create(const gfx::Rect& frame);
  ~XRItemPickerView() override;

  void setPickerDelegate(std::weak_ptr<XRItemPickerViewDelegate> delegate) { pickerDelegate_ = std::move(delegate); }
  std::shared_ptr<XRItemPickerViewDelegate> pickerDelegate() const { return pickerDelegate_.lock(); }
  int64_t curIndex() const { return curIndex_; }
  // Throws the items away; the next layout asks the delegate again.
  void reloadData();
  void layoutSubviews() override;

  void tap(ui::TapGestureRecognizer& recognizer);
  // The item whose frame strictly contains the point (content coordinates), or null.
  std::shared_ptr<XRPickerItem> itemClickedWithPoint(gfx::Point point) const;
  void itemClicked(XRPickerItem& item);
  std::vector<std::shared_ptr<XRPickerItem>> items() const;

 private:
  void build();
  int64_t curIndex_ = 0;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::weak_ptr<XRItemPickerViewDelegate> pickerDelegate_;
};
