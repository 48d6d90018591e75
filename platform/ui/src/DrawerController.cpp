/*
 * DrawerController hosts a center child and an optional left child in two container views, and
 * tracks how far the left drawer is open as fraction_ in [0,1]. layoutDrawer moves the center
 * container right by maxLeftWidth_ * fraction_, then either calls hook_ or applies the built-in
 * visual style to the left container. A pan recognizer on the center container sets fraction_
 * directly while dragging and animates open or closed on release. openDrawerSide and closeDrawer
 * set the fraction through setFraction, optionally inside a View animation.
 */
#include "ui/DrawerController.h"

#include <algorithm>

#include "ui/PanGestureRecognizer.h"
#include "ui/Screen.h"

namespace ui {

namespace {
// In seconds; shared by the open and close animations.
constexpr double kOpenSeconds = 0.35;
}

DrawerController::DrawerController(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left)
    : center_(std::move(center)), left_(std::move(left)) {}

DrawerController::~DrawerController() = default;

void DrawerController::setMaximumLeftDrawerWidth(double width) {
  // Negative widths become 0, and a width of 0 makes handlePan ignore every pan. The relayout
  // happens only once the view is loaded.
  maxLeftWidth_ = std::max(0.0, width);
  if (isViewLoaded()) layoutDrawer();
}

void DrawerController::loadView() {
  ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(gfx::Color::black());
  leftContainer_ = std::make_shared<View>(root->bounds());
  // Flexible height plus flexible right margin keeps the left container pinned to the left edge at
  // a fixed width.
  leftContainer_->setAutoresizingMask(AutoresizingFlexibleHeight | AutoresizingFlexibleRightMargin);
  centerContainer_ = std::make_shared<View>(root->bounds());
  centerContainer_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  root->addSubview(leftContainer_);
  // The center container is added last, so it draws over the drawer.
  root->addSubview(centerContainer_);
}

void DrawerController::viewDidLoad() {
  if (left_) {
    addChildViewController(left_);
    auto v = left_->view();
    v->setFrame({0, 0, maxLeftWidth_, view()->bounds().height()});
    v->setAutoresizingMask(AutoresizingFlexibleHeight);
    leftContainer_->addSubview(v);
  }
  if (center_) {
    addChildViewController(center_);
    auto v = center_->view();
    v->setFrame(centerContainer_->bounds());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    centerContainer_->addSubview(v);
  }
  pan_ = std::make_shared<PanGestureRecognizer>();
  // The action holds the controller weakly; the controller owns pan_, which owns this action, so a
  // strong capture would keep the controller alive through its own member.
  std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(sharedController());
  pan_->addAction([weak](GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<PanGestureRecognizer&>(r));
  });
  centerContainer_->addGestureRecognizer(pan_);
  updatePan();
  layoutDrawer();
}

void DrawerController::updatePan() {
  if (!pan_) return;
  // The close mask decides while the drawer is partly or fully open, and the open mask decides
  // while it is closed. For example, at fraction 0.3 with closeMask_ None, the pan is disabled
  // even if openMask_ allows opening.
  pan_->setEnabled(fraction_ > 0 ? closeMask_ != DrawerGestureNone : openMask_ != DrawerGestureNone);
}

void DrawerController::layoutDrawer() {
  // Returns early until loadView has created the containers.
  if (!centerContainer_) return;
  gfx::Rect b = view()->bounds();
  leftContainer_->setFrame({0, 0, maxLeftWidth_, b.height()});
  if (left_ && left_->isViewLoaded()) left_->view()->setFrame({0, 0, maxLeftWidth_, b.height()});
  // The center keeps its full width and only its x origin moves. With a width of 280 and a
  // fraction of 0.5, x is 140.
  centerContainer_->setFrame({maxLeftWidth_ * fraction_, 0, b.width(), b.height()});
  // A hook replaces the built-in styling entirely.
  if (hook_) {
    hook_(*this, DrawerSide::Left, fraction_);
  } else {
    applyVisualStyle(DrawerSide::Left, fraction_);
  }
}

void DrawerController::applyVisualStyle(DrawerSide side, double fraction) {
  if (side != DrawerSide::Left || !leftContainer_) return;
  const double w = maxLeftWidth_;
  gfx::AffineTransform t = gfx::AffineTransform::translation(0, 0);
  double alpha = 1;
  switch (style_) {
    case DrawerVisualStyle::None:
      break;
    case DrawerVisualStyle::Slide:
      // The drawer slides from -w to 0. With w 280 at fraction 0.5, the offset is -140.
      t = gfx::AffineTransform::translation(-w * (1 - fraction), 0);
      break;
    case DrawerVisualStyle::SlideAndScale: {
      // Scale grows from 0.9 to 1 with half the slide offset, and alpha follows the fraction, so a
      // closed drawer is fully transparent.
      double s = 0.9 + 0.1 * fraction;
      t = gfx::AffineTransform::translation(-w * (1 - fraction) / 2, 0).concat(gfx::AffineTransform::scale(s, s));
      alpha = fraction;
      break;
    }
    case DrawerVisualStyle::Swing:
      // The floor keeps the horizontal scale above zero, so the transform never collapses to a
      // singular matrix.
      t = gfx::AffineTransform::scale(std::max(fraction, 1e-4), 1);
      break;
    case DrawerVisualStyle::Parallax:
      // Moves a third of the drawer width.
      t = gfx::AffineTransform::translation(-w / 3 * (1 - fraction), 0);
      break;
  }
  leftContainer_->setTransform(t);
  leftContainer_->setAlpha(alpha);
}

void DrawerController::setFraction(double fraction) {
  // The pan path writes fraction_ itself without calling updatePan; this setter does both.
  fraction_ = std::clamp(fraction, 0.0, 1.0);
  layoutDrawer();
  updatePan();
}

void DrawerController::openDrawerSide(DrawerSide side, bool animated, std::function<void(bool)> completion) {
  // Any side other than None opens the left drawer, the only one this controller lays out.
  if (side == DrawerSide::None) {
    closeDrawer(animated, std::move(completion));
    return;
  }
  // view() is called for its side effect of having the view, and so the containers, in place
  // before setFraction.
  view();
  if (animated) {
    View::animate(
        kOpenSeconds, [this] { setFraction(1); }, std::move(completion));
  } else {
    setFraction(1);
    // Without animation, the completion runs immediately with true.
    if (completion) completion(true);
  }
}

void DrawerController::closeDrawer(bool animated, std::function<void(bool)> completion) {
  view();
  if (animated) {
    View::animate(
        kOpenSeconds, [this] { setFraction(0); }, std::move(completion));
  } else {
    setFraction(0);
    if (completion) completion(true);
  }
}

void DrawerController::handlePan(PanGestureRecognizer& pan) {
  if (maxLeftWidth_ <= 0) return;
  switch (pan.state()) {
    case GestureState::Began:
      panStart_ = fraction_;
      break;
    case GestureState::Changed: {
      // Translation is measured against the drawer width. Starting closed and dragging 140 points
      // with a width of 280 gives 0.5.
      double f = panStart_ + pan.translationInView(view().get()).x / maxLeftWidth_;
      // A closed drawer opens only when the open mask allows, an open one closes only
      // when the close mask does.
      if (panStart_ == 0 && openMask_ == DrawerGestureNone) return;
      // Dragging further open is still allowed when closing is masked off.
      if (panStart_ > 0 && closeMask_ == DrawerGestureNone && f < panStart_) return;
      fraction_ = std::clamp(f, 0.0, 1.0);
      layoutDrawer();
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      // Opens when past halfway or when the rightward velocity exceeds 500, so a fling opens from
      // 0.3. A leftward fling at 0.7 still opens. Cancelled is treated like Ended.
      bool open = fraction_ > 0.5 || pan.velocityInView(view().get()).x > 500;
      if (open)
        openDrawerSide(DrawerSide::Left, true);
      else
        closeDrawer(true);
      break;
    }
    default:
      break;
  }
}

}  // namespace ui
