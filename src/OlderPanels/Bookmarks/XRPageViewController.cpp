/*
 * Creates the controller and sets its gesture flag once the base view loads.
 */
#include "OlderPanels/Bookmarks/XRPageViewController.h"

std::shared_ptr<XRPageViewController> XRPageViewController::create() {
  return std::make_shared<XRPageViewController>();
}

void XRPageViewController::viewDidLoad() {
  ui::PageViewController::viewDidLoad();
  bShoudGesture_ = true;
}
