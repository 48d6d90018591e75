#pragma once
// The back of a curling page in curl mode: the page it belongs to, mirrored left to right,
// as if seen through the paper.
#include <memory>

#include "gfx/Image.h"
#include "ui/ImageView.h"
#include "ui/ViewController.h"

class XRReadingPageBackViewController : public ui::ViewController {
 public:
  XRReadingPageBackViewController() = default;

  // Keeps the mirrored snapshot of the page controller's view (sent before the view loads).
  void updateWithViewController(ui::ViewController& page);
  void viewDidLoad() override;

  // The view's layer rendered opaque, at the screen's scale, mirrored left to right.
  static gfx::Image captureView(ui::View& view);

  const gfx::Image& backImg() const { return backImg_; }
  const std::shared_ptr<ui::ImageView>& backImgView() const { return backImgView_; }

 private:
  std::shared_ptr<ui::ImageView> backImgView_;
  gfx::Image backImg_;
};
