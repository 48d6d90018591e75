#pragma once
// One page of the welcome tutorial: a full-screen picture, an optional text picture and
// page-dots picture, and the enter button "立即进入" (shown while haveButton is on), whose tap
// runs the delegate's exitTutoria. Main thread only.
#include <memory>

#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "ui/View.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

class TutoriaViewController;

class TutoriaPageView : public ui::View {
 public:
  static constexpr const char* kEnterTitle = "立即进入";
  static constexpr const char* kButtonImage = "hzv_glob_btn";

  static std::shared_ptr<TutoriaPageView> create(const gfx::Rect& frame);
  explicit TutoriaPageView(const gfx::Rect& frame);

  // The enter button's target, held weakly.
  void setDelegate(std::weak_ptr<TutoriaViewController> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TutoriaViewController> delegate() const { return delegate_.lock(); }
  bool haveButton() const { return haveButton_; }
  void setHaveButton(bool on);
  // The page picture (it always covers the whole screen) with the size and top given with it.
  void setImage(const gfx::Image& image, gfx::Size size, double startY);
  // The text picture, centred horizontally at `startY` with `size`.
  void setTextImg(const gfx::Image& image, gfx::Size size, double startY);
  void setPointImg(const gfx::Image& image);
  void requestLayout() { setNeedsLayout(); }

  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& exitButton() const { return exitButton_; }
  const std::shared_ptr<ui::ImageView>& pageImageView() const { return pageImageView_; }
  const std::shared_ptr<ui::ImageView>& textImageView() const { return textImageView_; }
  const std::shared_ptr<ui::ImageView>& pointView() const { return pointView_; }
  gfx::Size imgSize() const { return imgSize_; }
  double imgStartY() const { return imgStartY_; }

 private:
  void init();

  std::shared_ptr<ui::Button> exitButton_;
  std::shared_ptr<ui::ImageView> pageImageView_;
  std::shared_ptr<ui::ImageView> textImageView_;
  std::shared_ptr<ui::ImageView> pointView_;
  bool haveButton_ = true;
  std::weak_ptr<TutoriaViewController> delegate_;
  gfx::Size imgSize_;
  double imgStartY_ = 0;
  gfx::Size textSize_;
  double textStartY_ = 0;
};
