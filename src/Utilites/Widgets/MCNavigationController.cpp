/*
 * Implements drag-back and slide animations for the navigation stack. Each push taken while
 * showDragAnimation is on captures the current view into screenShotsList_. initBackView shows the
 * last screenshot in backView_, under blackMask_, directly beneath the navigation view.
 * moveViewWithX then drives the top view's offset and the screenshot's scale and darkness
 * together. Animated pushes and pops, and the pan handler, all follow the same order: initBackView
 * first, then moving. After each pop the matching screenshot is removed, so the list's last entry
 * keeps matching the screen below the top.
 */
#include "Utilites/Widgets/MCNavigationController.h"

#include <algorithm>
#include <cmath>

#include "Utilites/UIImageEx.h"
#include "gfx/ImageContext.h"
#include "ui/ScrollView.h"
#include "ui/Screen.h"

namespace {

// How the drag recognizer shares touches: it starts only on a mostly horizontal movement,
// and runs alongside the drag of a scroll view that cannot scroll sideways (a vertical
// list), so such lists scroll up and down and still go back on a drag to the right.
// Sideways scrolling content keeps its drags.
class DragBackArbiter : public ui::GestureRecognizerDelegate {
 public:
  // Lets the gesture begin only when the horizontal distance is at least the vertical one. For
  // example, (30, 20) begins and (10, 40) does not; a tie also begins.
  bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override {
    const gfx::Point t = static_cast<ui::PanGestureRecognizer&>(recognizer).translationInView(nullptr);
    return std::abs(t.x) >= std::abs(t.y);
  }
  bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                           ui::GestureRecognizer& other) override {
    // Only a scroll view's drag can run alongside; any other recognizer is refused.
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(other.view());
    if (!scroll) return false;
    const auto inset = scroll->contentInset();
    // The scroll view counts as vertical-only when its content plus its side insets fits its width
    // and it does not bounce sideways. For example, content 300 + insets 10 + 10 in bounds 320
    // qualifies; content 330 does not.
    return scroll->contentSize().width + inset.left + inset.right <= scroll->bounds().width() &&
           !scroll->alwaysBounceHorizontal();
  }
};

}  // namespace

std::shared_ptr<MCNavigationController> MCNavigationController::create(std::shared_ptr<ui::ViewController> root) {
  auto nav = std::make_shared<MCNavigationController>();
  if (root) nav->initWithRootViewController(std::move(root));
  return nav;
}

// Detaches the recognizer from this target and from its view, and takes the back view out of the
// hierarchy.
MCNavigationController::~MCNavigationController() {
  if (pan_) {
    pan_->removeTarget(this);
    if (auto v = pan_->view()) v->removeGestureRecognizer(pan_.get());
  }
  if (backView_) backView_->removeFromSuperview();
}

// Relies on sharedController() returning this controller, so the cast is valid. The weak pointer
// lets animation completions skip their work if the controller is gone.
std::weak_ptr<MCNavigationController> MCNavigationController::weakSelf() {
  return std::static_pointer_cast<MCNavigationController>(sharedController());
}

void MCNavigationController::setShowDragAnimation(bool on) {
  showDragAnimation_ = on;
  // Turning the flag off leaves the shadow, recognizer and back view installed. Turning it on
  // again installs nothing new.
  if (!on || pan_) return;  // the machinery is installed once and kept
  auto navView = view();
  const gfx::Rect b = navView->bounds();

  auto shadow = std::make_shared<ui::ImageView>(UIImageEx::imageNamed("leftside_shadow_bg"));
  // Sits 10 points left of the navigation view, as its subview, so the shadow moves with the view
  // while it is dragged.
  shadow->setFrame({-10, 0, 10, b.height()});
  shadow->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
  navView->addSubview(shadow);

  pan_ = std::make_shared<ui::PanGestureRecognizer>();
  auto self = std::static_pointer_cast<MCNavigationController>(sharedController());
  // The recognizer's target needs a shared pointer to this controller, so the controller must
  // already be owned by one; create() provides this.
  pan_->addTarget(self, &MCNavigationController::paningGestureReceive);
  // Kept in a member so the delegate stays alive while the recognizer uses it.
  panArbiter_ = std::make_shared<DragBackArbiter>();
  pan_->setDelegate(panArbiter_);
  navView->addGestureRecognizer(pan_);

  backView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, b.width(), b.height()));
  backView_->setBackgroundColor(gfx::Color::black());
  // With no superview yet, the back view is not inserted here; initBackView inserts it later.
  if (auto sup = navView->superview()) sup->insertSubviewBelow(backView_, navView.get());
}

void MCNavigationController::setBackgroundImage(const gfx::Image& image) { navigationBar()->setBackgroundImage(image); }

gfx::Image MCNavigationController::capture() {
  auto navView = view();
  // Renders at the screen scale so the picture stays sharp when shown at point size.
  gfx::ImageContext context(navView->bounds().size, navView->isOpaque(), ui::Screen::main().scale());
  navView->layer().renderInContext(context.canvas());
  return context.image();
}

void MCNavigationController::initBackView() {
  auto navView = view();
  if (!backView_) {
    backView_ = std::make_shared<ui::View>(gfx::Rect({0, 0}, navView->bounds().size));
    backView_->setBackgroundColor(gfx::Color::black());
  }
  // Removes and re-inserts the back view so it sits directly under the navigation view even if the
  // hierarchy changed since the last call.
  backView_->removeFromSuperview();
  if (auto sup = navView->superview()) sup->insertSubviewBelow(backView_, navView.get());

  if (blackMask_) blackMask_->removeFromSuperview();
  // A new mask each time starts fully transparent; moveViewWithX and the animations then darken
  // it.
  blackMask_ = std::make_shared<ui::View>(gfx::Rect({0, 0}, navView->bounds().size));
  blackMask_->setBackgroundColor(gfx::Color::black());
  blackMask_->setAlpha(0);
  backView_->addSubview(blackMask_);
  backView_->setHidden(false);

  if (lastScreenShotView_) lastScreenShotView_->removeFromSuperview();
  lastScreenShotView_ =
      std::make_shared<ui::ImageView>(screenShotsList_.empty() ? gfx::Image() : screenShotsList_.back());
  lastScreenShotView_->setFrame({{0, 0}, navView->bounds().size});
  backView_->insertSubviewBelow(lastScreenShotView_, blackMask_.get());
}

void MCNavigationController::moveViewWithX(float x) {
  // Worked values: x = 0 gives scale 0.95 and alpha 0.6. x = 160 gives scale 0.975 and alpha about
  // 0.3. x = 320 gives scale 1.0 and alpha about 0. Negative x clamps to 0, and x above 320 clamps
  // to 320.
  const double offset = std::clamp<double>(x, 0, kMaxOffset);
  auto navView = view();
  gfx::Rect frame = navView->frame();
  frame.origin.x = offset;
  navView->setFrame(frame);
  const double scale = offset / 6400 + 0.95;
  if (lastScreenShotView_) lastScreenShotView_->setTransform(gfx::AffineTransform::scale(scale, scale));
  const double alpha = 0.6 - offset / 533;
  if (blackMask_) blackMask_->setAlpha(alpha);
}

void MCNavigationController::removeLastScreenShot() {
  if (!screenShotsList_.empty()) screenShotsList_.pop_back();
}

void MCNavigationController::pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) {
  if (!showDragAnimation_) {
    NavigationController::pushViewController(std::move(controller), animated);
    return;
  }
  const size_t before = viewControllers().size();
  // The capture must happen before the push, so the picture shows the screen that will end up
  // below the new one.
  gfx::Image shot = capture();
  // The base push is never animated here; the slide below replaces the base animation.
  NavigationController::pushViewController(std::move(controller), false);
  // A refused push (the controller is on the stack already) keeps the list in step.
  if (viewControllers().size() == before) return;
  screenShotsList_.push_back(std::move(shot));
  if (!animated) return;

  auto navView = view();
  const double w = navView->bounds().width(), h = navView->bounds().height();
  // Starts the navigation view one width to the right, then animates it to 0 while the picture
  // behind shrinks to 95% and darkens to 0.6.
  navView->setFrame({w, 0, w, h});
  initBackView();
  ui::View::beginAnimations("push");
  ui::View::setAnimationDuration(0.3);
  ui::View::setAnimationCurve(ui::AnimationCurve::EaseInOut);
  navView->setFrame({0, 0, w, h});
  lastScreenShotView_->setTransform(gfx::AffineTransform::scale(0.95, 0.95));
  blackMask_->setAlpha(0.6);
  ui::View::commitAnimations();
}

std::shared_ptr<ui::ViewController> MCNavigationController::popViewControllerAnimated(bool animated) {
  // With only the root left nothing is popped and no screenshot belongs to a popped screen.
  if (!showDragAnimation_ || viewControllers().size() < 2)
    return NavigationController::popViewControllerAnimated(animated);
  if (!animated) {
    removeLastScreenShot();
    return NavigationController::popViewControllerAnimated(false);
  }

  auto navView = view();
  const gfx::Rect b = navView->bounds();
  const double w = b.width(), h = b.height();
  // Puts the screen below behind at its shrunk and darkened look; the animation then brings it to
  // full size and brightness.
  initBackView();
  lastScreenShotView_->setTransform(gfx::AffineTransform::scale(0.95, 0.95));
  blackMask_->setAlpha(0.6);

  // A picture of the leaving screen slides out over the real view. The real view is hidden,
  // because the actual pop happens at once and its content changes immediately.
  auto leaving = std::make_shared<ui::ImageView>(capture());
  leaving->setFrame(b);
  if (auto sup = navView->superview()) sup->insertSubviewAbove(leaving, navView.get());
  navView->setHidden(true);

  auto weak = weakSelf();
  // Local copies keep the views the animation block uses, even if the members are replaced
  // meanwhile.
  auto screenShot = lastScreenShotView_;
  auto mask = blackMask_;
  ui::View::animate(
      0.3,
      [&] {
        leaving->setFrame({w, 0, w, h});
        screenShot->setTransform(gfx::AffineTransform::identity());
        mask->setAlpha(0);
      },
      [weak, leaving](bool) {
        leaving->removeFromSuperview();
        auto self = weak.lock();
        if (!self) return;
        self->view()->setHidden(false);
        self->backView_->removeFromSuperview();
        self->backView_->setHidden(true);
        self->removeLastScreenShot();
      });
  // Pops without the base animation right away, so the caller gets the popped controller now; the
  // slide above shows the change.
  return NavigationController::popViewControllerAnimated(false);
}

void MCNavigationController::paningGestureReceive(ui::PanGestureRecognizer& recognizer) {
  // Does nothing when only the root remains or drag-back is off.
  if (viewControllers().size() <= 1 || !canDragBack_) return;
  const gfx::Point touch = recognizer.locationInView(nullptr);
  auto weak = weakSelf();

  switch (recognizer.state()) {
    case ui::GestureState::Began:
      isMoving_ = true;
      startTouch_ = touch;
      initBackView();
      // Shows the picture behind at its starting look (95%, darkness 0.6), with the top view still
      // at offset 0.
      moveViewWithX(0);
      break;
    case ui::GestureState::Ended:
      // The drag distance is measured from where the touch began. For example, start 100 and end
      // 160 gives 60, which pops; end 150 gives exactly 50, which slides back.
      if (touch.x - startTouch_.x > kPopDistance) {
        ui::View::animate(
            0.3, [&] { moveViewWithX(kMaxOffset); },
            [weak](bool) {
              auto self = weak.lock();
              if (!self) return;
              // The pop is not animated, because the top view already sits at 320 with the picture
              // behind at full size. The pop's non-animated path drops the last screenshot.
              self->popViewControllerAnimated(false);
              auto navView = self->view();
              gfx::Rect frame = navView->frame();
              // Puts the navigation view back at x 0 to show the new top screen.
              frame.origin.x = 0;
              navView->setFrame(frame);
              self->backView_->removeFromSuperview();
              self->backView_->setHidden(true);
              self->isMoving_ = false;
            });
        break;
      }
      // A release that does not go far enough slides back exactly like a cancelled drag.
      [[fallthrough]];
    case ui::GestureState::Cancelled:
      ui::View::animate(
          0.3, [&] { moveViewWithX(0); },
          [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->isMoving_ = false;
            self->backView_->setHidden(true);
          });
      break;
    case ui::GestureState::Changed:
      // The top view follows the finger's offset from the start point; moves to the left clamp to
      // 0.
      if (isMoving_) moveViewWithX(static_cast<float>(touch.x - startTouch_.x));
      break;
    default:
      break;
  }
}
