#pragma once
// A drawer container: a centre controller over a left drawer controller. Opening the drawer
// slides the centre to the right by the drawer's width and shows the drawer beneath it;
// a pan on the centre opens and closes it when the gesture masks allow. A visual-state hook
// hears every change of the visible fraction (with the container's own effect for the side
// run first by whoever installs the hook). Pages are presented over it with
// ViewController::presentViewController. Main thread only.
#include <functional>
#include <memory>

#include "ui/ViewController.h"

namespace ui {

class PanGestureRecognizer;

enum class DrawerSide { None, Left };

// Which gestures open or close the drawer (bits; None switches them off).
enum DrawerGestureMode : unsigned {
  DrawerGestureNone = 0,
  DrawerGesturePanningCenterView = 1u << 0,
  DrawerGestureBezelPanningCenterView = 1u << 1,
  DrawerGestureAll = DrawerGesturePanningCenterView | DrawerGestureBezelPanningCenterView,
};

// The drawer's own look while it opens, by number: 0 none, 1 slide (the drawer moves with
// the centre), 2 slide and scale, 3 swing (the drawer turns in), 4 parallax (the drawer
// moves in at a third of the centre's speed).
enum class DrawerVisualStyle { None = 0, Slide = 1, SlideAndScale = 2, Swing = 3, Parallax = 4 };

class DrawerController : public ViewController {
 public:
  using VisualStateHook = std::function<void(DrawerController&, DrawerSide, double fractionVisible)>;

  DrawerController(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left);
  ~DrawerController() override;

  const std::shared_ptr<ViewController>& centerViewController() const { return center_; }
  const std::shared_ptr<ViewController>& leftDrawerViewController() const { return left_; }

  double maximumLeftDrawerWidth() const { return maxLeftWidth_; }
  void setMaximumLeftDrawerWidth(double width);
  unsigned openDrawerGestureModeMask() const { return openMask_; }
  void setOpenDrawerGestureModeMask(unsigned mask) {
    openMask_ = mask;
    updatePan();
  }
  unsigned closeDrawerGestureModeMask() const { return closeMask_; }
  void setCloseDrawerGestureModeMask(unsigned mask) {
    closeMask_ = mask;
    updatePan();
  }

  // The side open now (None while closed; Left from the first point of opening).
  DrawerSide openSide() const { return fraction_ > 0 ? DrawerSide::Left : DrawerSide::None; }
  double visibleFraction() const { return fraction_; }
  void openDrawerSide(DrawerSide side, bool animated, std::function<void(bool)> completion = {});
  void closeDrawer(bool animated, std::function<void(bool)> completion = {});

  DrawerVisualStyle visualStyle() const { return style_; }
  void setVisualStyle(DrawerVisualStyle style) { style_ = style; }
  // Replaces the hook (null: the container's own effect only).
  void setDrawerVisualStateHook(VisualStateHook hook) { hook_ = std::move(hook); }
  // The container's own effect for `side` at `fraction` (what a hook runs first).
  void applyVisualStyle(DrawerSide side, double fraction);

  void loadView() override;
  void viewDidLoad() override;

 private:
  void setFraction(double fraction);
  void layoutDrawer();
  void handlePan(PanGestureRecognizer& pan);
  void updatePan();

  std::shared_ptr<ViewController> center_;
  std::shared_ptr<ViewController> left_;
  std::shared_ptr<View> leftContainer_;
  std::shared_ptr<View> centerContainer_;
  double maxLeftWidth_ = 280;
  unsigned openMask_ = DrawerGestureAll;
  unsigned closeMask_ = DrawerGestureAll;
  DrawerVisualStyle style_ = DrawerVisualStyle::Slide;
  VisualStateHook hook_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  double fraction_ = 0;
  double panStart_ = 0;
};

}  // namespace ui
