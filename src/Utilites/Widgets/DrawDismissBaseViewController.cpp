/*
 * Installs a downward swipe on the page's view that calls dismiss() through swipAction, and
 * detaches it from its view when the page is destroyed.
 */
#include "Utilites/Widgets/DrawDismissBaseViewController.h"

DrawDismissBaseViewController::~DrawDismissBaseViewController() {
  if (!swip_) return;
  if (auto v = swip_->view()) v->removeGestureRecognizer(swip_.get());
}

void DrawDismissBaseViewController::viewDidLoad() { addDownSwip(); }

void DrawDismissBaseViewController::addDownSwip() {
  // Guarded so a second call does not add a second swipe.
  if (swip_) return;
  swip_ = std::make_shared<ui::SwipeGestureRecognizer>();
  auto self = std::static_pointer_cast<DrawDismissBaseViewController>(sharedController());
  // Without a shared owner for the page the swipe is still installed, but with no action or
  // delegate.
  if (self) {
    // Weak, because the recognizer is owned by the page: a strong capture would keep the page
    // alive through its own member.
    std::weak_ptr<DrawDismissBaseViewController> weak = self;
    swip_->addAction([weak](ui::GestureRecognizer&) {
      if (auto page = weak.lock()) page->swipAction();
    });
    swip_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
  }
  swip_->setDirection(ui::SwipeDirectionDown);
  view()->addGestureRecognizer(swip_);
}

void DrawDismissBaseViewController::swipAction() { dismiss(); }
