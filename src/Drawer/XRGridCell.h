#pragma once
// The cell of the feeds-grid form of the drawer shelf: one book, one named group (folder) of
// books, or a house-ad or service tile; in its mini form a small cover inside a group cell.
// It follows the tile conventions of XRBookItemView (ad types, cover cache names, badge,
// ribbon, the dynamic ad's one-second rotation) and adds a selection button, the folder
// frame and the grow and shrink feedback over a grouping zone.
//
// A reused cell starts from reset and every fill sets its cover, name and percent, so
// nothing of an earlier use shows. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/DynamicAdCover.h"
#include "Drawer/CustomGridViewCell.h"
#include "ReadCore/Library/XRIndexPath.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class XRBook;
class XRGridCell;
class XRNewView;

class XRGridCellDelegate {
 public:
  virtual ~XRGridCellDelegate() = default;
  virtual void xrGridCellSelected(XRGridCell& cell) = 0;
};

class XRGridCell : public CustomGridViewCell {
 public:
  static constexpr gfx::Size kNormalSize{84, 150};
  static constexpr gfx::Size kMiniSize{36, 47};

  explicit XRGridCell(const gfx::Rect& frame);
  ~XRGridCell() override;

  void layoutWithSize(gfx::Size size);
  void layoutViews();
  void reset();
  // A book (or nil for a group) and the group's name (or nil).
  void requestLayoutWithBook(const std::shared_ptr<XRBook>& book, const std::optional<std::string>& groupName);
  void setCover(const std::optional<gfx::Image>& cover, const std::string& bookName, double readPercent);
  void update();
  void updateMaskImg(bool group);
  void hideDetailLabelInfo(bool hide);
  void setCellSelected(bool selected);
  void setSelected();
  void selectedClicked();
  void clicked();
  void unClicked();
  void showUpdatedInfo();
  void showTitle(const std::optional<std::string>& title, const std::optional<std::string>& time);
  void setUpdateNum(long num);
  void cancelTimer();
  void hoverOverGroupZone() override;
  void hoverOutGroupZone() override;
  void setLongPressed(bool) { layoutViews(); }
  void setEditMode(bool) {}
  void doSelected() {}
  void beInGroupZone() override {}
  void beOutGroupZone() override {}
  static gfx::Rect frontViewFrame() { return {0, 0, 84, 118}; }

  bool bOnline() const { return bOnline_; }
  void setBOnline(bool on) { bOnline_ = on; }
  int64_t adType() const { return adType_; }
  void setAdType(int64_t t) { adType_ = t; }
  bool bMini() const { return bMini_; }
  void setBMini(bool on) { bMini_ = on; }
  bool bSelected() const { return bSelected_; }
  void setBSelected(bool on) { bSelected_ = on; }
  void setSelectedDelegate(std::weak_ptr<XRGridCellDelegate> d) { selectedDelegate_ = std::move(d); }
  const std::shared_ptr<XRIndexPath>& indexPath() const { return indexPath_; }
  void setIndexPath(std::shared_ptr<XRIndexPath> p) { indexPath_ = std::move(p); }

  const std::shared_ptr<ui::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<ui::Label>& bookNameLabel() const { return bookNameLabel_; }
  const std::shared_ptr<ui::Label>& percentLabel() const { return percentLabel_; }
  const std::shared_ptr<ui::Button>& selectedView() const { return selectedView_; }
  const std::shared_ptr<ui::ImageView>& updatedView() const { return updatedView_; }
  const std::shared_ptr<ui::ImageView>& myMaskView() const { return myMaskView_; }
  const std::shared_ptr<ui::Label>& titleLable() const { return titleLable_; }
  const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
  const std::shared_ptr<XRNewView>& newView() const { return newView_; }
  bool isRotating() const { return dynamicCover_.isRunning(); }

  // Made by CustomGridView::make.
  void build() override;

 private:
  std::shared_ptr<ui::ImageView> coverView_;
  std::shared_ptr<ui::Label> bookNameLabel_;
  std::shared_ptr<ui::Label> percentLabel_;
  std::shared_ptr<ui::View> clickBlackView_;
  std::shared_ptr<ui::Button> selectedView_;
  std::shared_ptr<ui::ImageView> updatedView_;
  std::shared_ptr<ui::Label> titleLable_;
  std::shared_ptr<ui::Label> timeLable_;
  std::shared_ptr<ui::ImageView> myMaskView_;
  gfx::Size selfSize_;
  std::shared_ptr<XRNewView> newView_;
  DynamicAdCover dynamicCover_;
  bool bOnline_ = false;
  bool bMini_ = false;
  bool bSelected_ = false;
  int64_t adType_ = -1;
  std::weak_ptr<XRGridCellDelegate> selectedDelegate_;
  std::shared_ptr<XRIndexPath> indexPath_;
};
