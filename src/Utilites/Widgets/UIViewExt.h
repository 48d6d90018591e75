#pragma once
// Finding the controller a view belongs to. Main thread only.
#include <memory>

#include "ui/ViewController.h"

class UIViewExt {
 public:
  // The controller owning the nearest enclosing view: starting with the view's superview
  // (not the view itself) and walking up, the first view that is a controller's root view
  // gives that controller. Null without a superview or when none is found.
  static std::shared_ptr<ui::ViewController> belongViewController(const ui::View& view);
};
