#pragma once
// The navigation stack of every screen, with drag-back: while two or more controllers are
// on the stack a finger dragged right over the top screen uncovers a picture of the screen
// below (shrunk to 95 % and darkened, growing and brightening as the finger moves); letting
// go more than 50 points right of where the drag began pops the top screen, otherwise it
// slides back. Animated pushes and pops slide over the same pictures. One screenshot is
// kept per screen pushed while showDragAnimation is on; the last one shows the screen
// directly below the top. The drag starts only on a mostly horizontal movement; over a list
// that scrolls only up and down both run, so the list scrolls and the drag still goes back.
// Main thread only.
#include <memory>
#include <vector>

#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/PanGestureRecognizer.h"

class MCNavigationController : public ui::NavigationController {
 public:
  // The distance a drag must exceed to pop, and the widest offset the top screen follows.
  static constexpr double kPopDistance = 50;
  static constexpr double kMaxOffset = 320;

  // An empty stack (root null) or one with `root` at the bottom; canDragBack on,
  // showDragAnimation off.
  static std::shared_ptr<MCNavigationController> create(std::shared_ptr<ui::ViewController> root = nullptr);

  // On: pushes take screenshots, animated pushes and pops slide over them and the drag
  // recognizer is installed (once). Off only clears the flag.
  void setShowDragAnimation(bool on);
  bool showDragAnimation() const { return showDragAnimation_; }
  bool canDragBack() const { return canDragBack_; }
  void setCanDragBack(bool on) { canDragBack_ = on; }

  void pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) override;
  std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;

  // The navigation bar's background for the default metrics.
  void setBackgroundImage(const gfx::Image& image);

  // A picture of the navigation view as it is now (model values), at the screen's scale.
  gfx::Image capture();
  // Puts the back view directly below the navigation view with a fresh picture of the last
  // screenshot (black when there is none) under a transparent black mask.
  void initBackView();
  // Places the top screen at horizontal offset x (clamped to 0...320) and sizes and darkens
  // the picture behind it to match.
  void moveViewWithX(float x);
  // The drag handler (the recognizer's action).
  void paningGestureReceive(ui::PanGestureRecognizer& recognizer);

  // --- inspection ---
  const std::vector<gfx::Image>& screenShotsList() const { return screenShotsList_; }
  const std::shared_ptr<ui::View>& backView() const { return backView_; }
  const std::shared_ptr<ui::ImageView>& lastScreenShotView() const { return lastScreenShotView_; }
  const std::shared_ptr<ui::View>& blackMask() const { return blackMask_; }
  const std::shared_ptr<ui::PanGestureRecognizer>& pan() const { return pan_; }
  bool isMoving() const { return isMoving_; }

  ~MCNavigationController() override;

 private:
  std::weak_ptr<MCNavigationController> weakSelf();
  void removeLastScreenShot();

  gfx::Point startTouch_;
  std::vector<gfx::Image> screenShotsList_;
  std::shared_ptr<ui::View> backView_;
  std::shared_ptr<ui::ImageView> lastScreenShotView_;
  std::shared_ptr<ui::View> blackMask_;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::shared_ptr<ui::GestureRecognizerDelegate> panArbiter_;
  bool isMoving_ = false;
  bool showDragAnimation_ = false;
  bool canDragBack_ = true;
};
