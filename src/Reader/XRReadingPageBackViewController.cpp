/*
 * Makes the back of a curling page. updateWithViewController renders the page's view into a
 * mirrored image, and viewDidLoad shows that image over white. The update must therefore come
 * before the view loads, or the image view starts empty.
 */
#include "Reader/XRReadingPageBackViewController.h"

#include "gfx/Canvas.h"
#include "gfx/Color.h"
#include "gfx/ImageContext.h"
#include "ui/Screen.h"

void XRReadingPageBackViewController::updateWithViewController(ui::ViewController& page) {
  backImg_ = gfx::Image();
  backImg_ = captureView(*page.view());
}

void XRReadingPageBackViewController::viewDidLoad() {
  auto v = view();
  v->setBackgroundColor(gfx::Color::white());
  backImgView_ = std::make_shared<ui::ImageView>(v->bounds());
  backImgView_->setImage(backImg_);
  v->addSubview(backImgView_);
}

gfx::Image XRReadingPageBackViewController::captureView(ui::View& view) {
  const gfx::Size size = view.bounds().size;
  gfx::ImageContext context(size, true, ui::Screen::main().scale());
  // Scaling x by -1 and shifting by the width sends a point at x to width minus x.
  context.canvas().concat(gfx::AffineTransform(-1, 0, 0, 1, size.width, 0));
  view.layer().renderInContext(context.canvas());
  return context.image();
}
