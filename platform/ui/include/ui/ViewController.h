#pragma once
// A view controller: owns one root view (made lazily by loadView), is told when that view
// appears and disappears, holds child controllers, and presents other controllers modally.
// Controllers live in std::shared_ptr (make them with std::make_shared). Main thread only.
//
// Appearance: a controller gets viewWillAppear/viewDidAppear when its root view enters a
// window and viewWillDisappear/viewDidDisappear when it leaves one. A container that
// animates a change calls beginAppearanceTransition at the start (the "will" call) and
// endAppearanceTransition after the animation (the "did" call); the window rule then adds
// nothing, so no controller hears the same change twice. Calls that would repeat the
// current state are dropped (two "will appear" in a row give one).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class Window;

// Orientation masks (bit values as the system has them: portrait alone is 2, portrait plus
// both landscapes 26).
enum InterfaceOrientationMask : unsigned {
  InterfaceOrientationMaskPortrait = 1u << 1,
  InterfaceOrientationMaskPortraitUpsideDown = 1u << 2,
  InterfaceOrientationMaskLandscapeRight = 1u << 3,
  InterfaceOrientationMaskLandscapeLeft = 1u << 4,
  InterfaceOrientationMaskLandscape = (1u << 3) | (1u << 4),
  InterfaceOrientationMaskAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4),
};

// Where a controller is in its appearance cycle.
enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public ViewOwner {
 public:
  ViewController();
  ~ViewController() override;

  std::shared_ptr<ViewController> sharedController() {
    return std::static_pointer_cast<ViewController>(weak_from_this().lock());
  }

  // --- the root view ---
  // The root view, made by loadView (then viewDidLoad) on first use.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the root view (the controller becomes its owner). Call from loadView or
  // before the view is first asked for.
  void setView(std::shared_ptr<View> view);
  // Makes the root view. The default makes a plain view of the main screen's bounds that
  // follows its superview's size; overrides call setView (or the base, then change it).
  virtual void loadView();
  virtual void viewDidLoad() {}
  // Just before / after the root view lays out its subviews (no-ops by default).
  virtual void viewWillLayoutSubviews() {}

  // --- appearance (see the header comment) ---
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  AppearanceState appearanceState() const { return appearance_; }
  // Containers: the "will" call now; the "did" call waits for endAppearanceTransition.
  // Reaches the controllers of the views inside this root view too.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

  // The application passes a memory warning to every controller whose view is loaded.
  // The base does nothing; overrides call it.
  virtual void didReceiveMemoryWarning() {}

  // --- title and navigation item ---
  const std::string& title() const { return title_; }
  // Sets the title and the navigation item's title.
  virtual void setTitle(const std::string& title);
  // Made on first use; the navigation bar shows it while this controller is on top.
  NavigationItem& navigationItem();
  std::shared_ptr<NavigationItem> navigationItemPtr();
  // The tab bar item shown for this controller by a tab bar controller (made on first use).
  TabBarItem& tabBarItem();
  std::shared_ptr<TabBarItem> tabBarItemPtr();

  // --- containment ---
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // Adds `child` (taking it from its old parent). The caller places the child's view.
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();
  // Told after the parent changes (null: removed). Empty by default.
  virtual void didMoveToParentViewController(ViewController* /*parent*/) {}
  // The nearest navigation / tab bar controller among this controller and its parents
  // (this one excluded), or null.
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // --- modal presentation (always full screen) ---
  // Puts `controller`'s view over the whole window, sliding up from the bottom when
  // animated (0.3 s); at the end the presenting controller's view leaves the window.
  // The presenter is this controller's outermost parent. `completion` runs after the
  // transition (on a later turn when animated). Refused (logged) when the presenter
  // already presents one or its view is in no window.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses the controller this one presents, or, when it presents none, this controller
  // itself (or the presented controller it belongs to). The presenter's view returns at
  // the start. `completion` runs after the transition.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  bool isBeingPresented() const { return beingPresented_; }
  bool isBeingDismissed() const { return beingDismissed_; }

  // --- layout and status bar flags (recorded; views lay out under all bars) ---
  bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
  void setWantsFullScreenLayout(bool on) { wantsFullScreenLayout_ = on; }
  bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsScrollViewInsets(bool on) { adjustsInsets_ = on; }
  virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskPortrait; }
  virtual bool shouldAutorotate() const { return false; }

  // The controller that owns `view` (its root view), or null.
  static std::shared_ptr<ViewController> controllerOf(const View& view);
  // Calls `fn` for each controller whose root view is `root` or inside it, top down.
  static void forEachControllerIn(View& root, const std::function<void(ViewController&)>& fn);

 protected:
  // ViewOwner: the window rule.
  void ownedViewWillMoveToWindow(View& view, Window* newWindow) override;
  void ownedViewDidMoveToWindow(View& view) override;

 private:
  friend class NavigationController;
  void setAppearance(bool appearing, bool animated, bool will);
  void finishPresentation(bool animated, std::function<void()> completion);

  std::shared_ptr<View> view_;
  bool loadingView_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  std::weak_ptr<ViewController> parent_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  // Where the presenter's view was before a presentation took it out of the window.
  std::weak_ptr<View> presenterSuperview_;
  size_t presenterIndex_ = 0;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  int heldTransitions_ = 0;  // > 0 while a container holds back the "did" call
  bool transitionAnimated_ = false;
  bool beingPresented_ = false;
  bool beingDismissed_ = false;
  bool wantsFullScreenLayout_ = false;
  bool adjustsInsets_ = true;
};

// The window's root controller: its view becomes the window's bottom subview, sized to the
// window and following its size; the window keeps the controller. Null removes it.
void setRootViewController(Window& window, std::shared_ptr<ViewController> controller);
std::shared_ptr<ViewController> rootViewController(const Window& window);

}  // namespace ui
