#pragma once
// The strip, 44 points high, that a pull down the page reveals above it: an arrow (or mark)
// icon and a hint to pull or release to add or remove the page's bookmark, under a cover
// that fades while the pull has not passed its threshold. Main thread only.
#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class DrawAddMarkView : public ui::View {
 public:
  explicit DrawAddMarkView(const gfx::Rect& frame) : ui::View(frame) {}
  // The strip with its icon, hint and cover.
  static std::shared_ptr<DrawAddMarkView> create(const gfx::Rect& frame);

  // YES: add mode (the page has no bookmark); NO: remove mode.
  bool actionMode() const { return actionMode_; }
  void setActionMode(bool add) { actionMode_ = add; }
  bool isAddMark() const { return isAddMark_; }
  bool isDeleteMark() const { return isDeleteMark_; }
  void setAddMark(bool on);
  void setDeleteMark(bool on);
  void layoutSubviews() override;

  const std::shared_ptr<ui::View>& uperWhiteView() const { return uperWhiteView_; }
  const std::shared_ptr<ui::ImageView>& arrowView() const { return arrowView_; }
  const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }

 private:
  std::shared_ptr<ui::View> uperWhiteView_;
  std::shared_ptr<ui::ImageView> arrowView_;
  std::shared_ptr<ui::Label> messageLabel_;
  std::shared_ptr<ui::ImageView> markLogoView_;
  bool isAddMark_ = false;
  bool isDeleteMark_ = false;
  bool actionMode_ = true;
};
