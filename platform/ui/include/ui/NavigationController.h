#pragma once
// A stack of controllers under one navigation bar. The top controller's view fills the
// navigation view (content starts 64 points down, under the status bar and the bar); the
// bar shows the top controller's navigation item. Every controller of the stack is a child.
//
// Subclasses may override push and pop (call the base to change the stack) and may place
// their own views in the navigation view's superview (the window, for a root controller or
// a presented one); the navigation view does not clip, so views a subclass hangs outside
// its bounds show. Main thread only.
#include <memory>
#include <vector>

#include "ui/NavigationBar.h"
#include "ui/ViewController.h"

namespace ui {

class NavigationController : public ViewController {
 public:
  // Seconds of an animated push or pop.
  static constexpr double kTransitionDuration = 0.3;

  NavigationController();
  ~NavigationController() override;
  // A controller with `root` at the bottom of its stack.
  static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);
  // Puts `root` alone on the stack (for subclasses made with std::make_shared).
  void initWithRootViewController(std::shared_ptr<ViewController> root);

  // --- the stack ---
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;
  // The top controller, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;
  // Pushing a controller that is on the stack already is refused (logged).
  virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // The popped controller; null when only the root is left.
  virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // The popped controllers, bottom first.
  virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
      const std::shared_ptr<ViewController>& controller, bool animated);
  virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);
  // True while an animated push or pop runs.
  bool isTransitioning() const { return transitioning_ != nullptr; }

  // --- the bar ---
  const std::shared_ptr<NavigationBar>& navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  // Animated: the bar slides up out of sight (or down into place) over 0.2 s.
  void setNavigationBarHidden(bool hidden, bool animated);

  void loadView() override;
  unsigned supportedInterfaceOrientations() const override;

 private:
  struct Transition;
  void replaceTop(std::vector<std::shared_ptr<ViewController>> newStack, bool animated, int direction);
  void finishTransition();
  void syncBarItems();
  void placeBar();

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<View> container_;
  std::shared_ptr<ViewController> shown_;  // the controller whose view is in the container
  std::shared_ptr<Transition> transitioning_;
  bool barHidden_ = false;
};

}  // namespace ui
