#pragma once
// The headers of the feeds-grid form of the drawer shelf.
//
// XRShelfHeaderView: up to four covers of the books read last, overlapping like cards from
// left to right (the lower index on top), each with a close button in edit mode. A tap on a
// cover, also on the part of it that shows beside the one in front, slides it 2 points clear
// of its neighbour and then tells the delegate. Without covers it shows the "最近阅读"
// placeholder.
//
// XRShelfGroupHeaderView: the band above an opened group, with the group's name in an
// editable field. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextField.h"

class XRBook;
class XRShelfHeaderView;

// One cover of the recently-read header.
class XRShelfHeaderItem : public ui::View {
 public:
  static std::shared_ptr<XRShelfHeaderItem> initWithBook(const XRBook& book);
  // An empty cover view (the data source fills it).
  static std::shared_ptr<XRShelfHeaderItem> create();
  XRShelfHeaderItem();
  void layoutSubviews() override;
  const std::shared_ptr<ui::ImageView>& coverView() const { return coverView_; }

 private:
  std::shared_ptr<ui::ImageView> coverView_;
};

class XRShelfHeaderViewDelegate {
 public:
  virtual ~XRShelfHeaderViewDelegate() = default;
  virtual int64_t itemNumOfHeaderView() = 0;
  virtual std::shared_ptr<XRShelfHeaderItem> shelfHeaderViewItemAtIndex(XRShelfHeaderView& header, int64_t index) = 0;
  // A cover was tapped; `frame` is where it ended up.
  virtual void shelfHeaderViewItemClickedAtIndex(XRShelfHeaderView& header, int64_t index, const gfx::Rect& frame) = 0;
  virtual void shelfHeaderViewCloseClickedAtIndex(XRShelfHeaderView& header, int64_t index) = 0;
};

class XRShelfHeaderView : public ui::View {
 public:
  static constexpr double kSlide = 0.3;
  static std::shared_ptr<XRShelfHeaderView> initWithFrame(const gfx::Rect& frame);
  explicit XRShelfHeaderView(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<XRShelfHeaderViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<XRShelfHeaderViewDelegate> delegate() const { return delegate_.lock(); }
  bool bEdit() const { return bEdit_; }
  void setBEdit(bool on);
  void reloadData() { setNeedsLayout(); }
  // Takes away every cover and close button.
  void reset();
  // The frame of a cover position (zero from 4 on); remembered for positions 0 to 3.
  gfx::Rect itemFrameAtIndex(int64_t index);
  gfx::Rect closeFrameAtIndex(int64_t index);
  // A tap at a point of the view.
  void handleTap(gfx::Point p);
  void closeClicked(int64_t index);
  void layoutSubviews() override;

  int64_t itemNum() const { return itemNum_; }
  const std::vector<std::shared_ptr<XRShelfHeaderItem>>& items() const { return items_; }
  const std::shared_ptr<ui::ImageView>& headIconView() const { return headIconView_; }
  const std::shared_ptr<ui::Label>& headLabel() const { return headLabel_; }

 private:
  void build();
  int64_t itemNum_ = 0;
  gfx::Rect frame1_, frame2_, frame3_, frame0_;
  std::vector<std::shared_ptr<XRShelfHeaderItem>> items_;
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ImageView> headIconView_;
  std::shared_ptr<ui::Label> headLabel_;
  bool bEdit_ = false;
  std::weak_ptr<XRShelfHeaderViewDelegate> delegate_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};

class XRShelfGroupHeaderView : public ui::View {
 public:
  static std::shared_ptr<XRShelfGroupHeaderView> initWithFrame(const gfx::Rect& frame);
  explicit XRShelfGroupHeaderView(const gfx::Rect& frame);
  // Handed to the name field as its delegate.
  void setDelegate(std::weak_ptr<ui::TextFieldDelegate> d);
  void setTitle(const std::string& title);
  void layoutSubviews() override;
  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }

 private:
  void build();
  std::shared_ptr<ui::ImageView> fieldBGView_;
  std::shared_ptr<ui::TextField> textField_;
};
