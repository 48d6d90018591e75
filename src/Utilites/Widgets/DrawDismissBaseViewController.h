#pragma once
// Base of pages that close on a downward swipe: viewDidLoad installs the swipe on the page's
// view, and the swipe calls dismiss(), which a subclass overrides to close itself.
#include <memory>

#include "ui/GestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/ViewController.h"

class DrawDismissBaseViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
 public:
  DrawDismissBaseViewController() = default;
  ~DrawDismissBaseViewController() override;

  void viewDidLoad() override;
  // Closes the page; nothing in the base.
  virtual void dismiss() {}
  // The swipe's action.
  void swipAction();

  const std::shared_ptr<ui::SwipeGestureRecognizer>& swip() const { return swip_; }

 protected:
  // A downward swipe on the page's view that calls swipAction.
  void addDownSwip();

 private:
  std::shared_ptr<ui::SwipeGestureRecognizer> swip_;
};
