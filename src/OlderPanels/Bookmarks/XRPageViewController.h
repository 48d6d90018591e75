#pragma once
// A page view controller that marks, once its view is loaded, that it takes gestures.
// Nothing reads the mark; no screen builds it.
#include <memory>

#include "ui/PageViewController.h"

class XRPageViewController : public ui::PageViewController {
 public:
  static std::shared_ptr<XRPageViewController> create();

  bool bShoudGesture() const { return bShoudGesture_; }
  void setBShoudGesture(bool on) { bShoudGesture_ = on; }
  void viewDidLoad() override;

 private:
  bool bShoudGesture_ = false;
};
