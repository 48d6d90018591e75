/*
 * loadView keeps the default view, clears its background and adds the page view when there is one.
 */
#include "Reader/XRReadingPageViewController.h"

#include "gfx/Color.h"

XRReadingPageViewController::XRReadingPageViewController(std::shared_ptr<XRReadingView> contentView)
    : mView_(std::move(contentView)) {}

void XRReadingPageViewController::loadView() {
  ui::ViewController::loadView();
  auto v = view();
  v->setBackgroundColor(gfx::Color::clear());
  if (mView_) v->addSubview(mView_);
}
