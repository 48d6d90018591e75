/*
 * Keeps a stack of child view controllers, shows the top one's view in a container view under a
 * navigation bar, and mirrors the stack's navigation items onto that bar. Every stack change
 * (push, pop, pop-to, set) first ends any running transition, then builds the new list and hands
 * it to replaceTop. replaceTop swaps the stack, adds the children, places the views and sends
 * appearance calls, then detaches the controllers that left, after an optional slide. shown_
 * records whose view is in the container, so replaceTop compares the new top with it rather than
 * with the old stack. The bar has its own slide in and out.
 */
#include "ui/NavigationController.h"

#include <algorithm>

#include "Internal.h"
#include "base/Log.h"
#include "ui/Screen.h"
#include "ui/StatusBar.h"

namespace ui {

namespace {
// Seconds the bar takes to slide in or out in setNavigationBarHidden.
constexpr double kBarAnimation = 0.2;
}

// Holds the finish step of an animated stack change. finishTransition takes it out and runs it,
// and the animation's completion acts only if this same Transition is still the pending one.
struct NavigationController::Transition {
  std::function<void()> finish;
};

NavigationController::NavigationController() {
  // The bar starts just below the status bar at full screen width; placeBar sizes it to the view
  // once that exists.
  bar_ = std::make_shared<NavigationBar>(
      gfx::Rect(0, StatusBar::kHeight, Screen::main().size().width, NavigationBar::kHeight));
  bar_->setAutoresizingMask(AutoresizingFlexibleWidth);
}

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::create(std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  nav->initWithRootViewController(std::move(root));
  return nav;
}

void NavigationController::initWithRootViewController(std::shared_ptr<ViewController> root) {
  // A null root leaves the stack empty.
  if (!root) return;
  setViewControllers({std::move(root)}, false);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  // A controller presented by the navigation controller itself wins over one presented by the top;
  // only one level of presentation from the top is looked at.
  if (auto p = presentedViewController()) return p;
  auto top = topViewController();
  if (top && top->presentedViewController()) return top->presentedViewController();
  return top;
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() { return bar_; }

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(gfx::Color::white());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->setClipsToBounds(false);
  setView(v);
  // The container holds the top controller's view; the bar is added after it so it stays above the
  // pages.
  container_ = std::make_shared<View>(v->bounds());
  container_->setBackgroundColor(gfx::Color::clear());
  container_->setOpaque(false);
  container_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->addSubview(container_);
  placeBar();
  v->addSubview(bar_);
  bar_->setHidden(barHidden_);
  // The back action holds the controller weakly, so the bar it owns does not keep it alive.
  std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(sharedController());
  bar_->onBack = [weak] {
    if (auto self = weak.lock()) self->popViewControllerAnimated(true);
  };
  // A stack set before the view loaded gets its top view placed here, and shown_ records it so
  // replaceTop knows what is on screen.
  if (auto top = topViewController()) {
    auto tv = top->view();
    tv->setFrame(container_->bounds());
    tv->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    container_->addSubview(tv);
    shown_ = top;
  }
  syncBarItems();
}

void NavigationController::placeBar() {
  double w = isViewLoaded() ? view()->bounds().width() : Screen::main().size().width;
  bar_->setFrame({0, StatusBar::kHeight, w, NavigationBar::kHeight});
}

// One item per stack entry, bottom first, so the bar's last item belongs to the top controller.
void NavigationController::syncBarItems() {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (auto& c : stack_) items.push_back(c->navigationItemPtr());
  bar_->setItems(std::move(items));
}

unsigned NavigationController::supportedInterfaceOrientations() const {
  auto top = topViewController();
  return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

// --- stack changes ---

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  detail::checkMainThread("NavigationController::pushViewController");
  if (!controller) return;
  // A controller already on the stack is logged and ignored, leaving the stack unchanged.
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
    base::logError("ui: pushViewController with a controller that is on the stack already");
    return;
  }
  // Ends any running slide first, so replaceTop starts from settled views and an up-to-date
  // shown_.
  finishTransition();
  auto list = stack_;
  list.push_back(std::move(controller));
  replaceTop(std::move(list), animated, +1);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  detail::checkMainThread("NavigationController::popViewControllerAnimated");
  finishTransition();
  // The root is never popped: with fewer than two entries nothing changes and null is returned.
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  auto list = stack_;
  list.pop_back();
  replaceTop(std::move(list), animated, -1);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& controller, bool animated) {
  finishTransition();
  auto it = std::find(stack_.begin(), stack_.end(), controller);
  // An unknown controller, or the top itself, pops nothing. For example, with the stack [A, B, C],
  // popToViewController(A) returns [B, C] and leaves [A].
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  std::vector<std::shared_ptr<ViewController>> list(stack_.begin(), it + 1);
  replaceTop(std::move(list), animated, -1);
  return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  finishTransition();
  // Null entries are dropped before anything else.
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  int direction = +1;
  // If the new top was already on the stack, it slides in as a pop. For example, [A, B, C] set to
  // [A, B] has B on the stack, so the direction is -1.
  if (!controllers.empty() && std::find(stack_.begin(), stack_.end(), controllers.back()) != stack_.end())
    direction = -1;
  replaceTop(std::move(controllers), animated, direction);
}

void NavigationController::replaceTop(std::vector<std::shared_ptr<ViewController>> newStack, bool animated,
                                      int direction) {
  // Holds this controller alive through the call and supplies the weak reference for the
  // animation's completion.
  auto keep = sharedController();
  auto oldStack = stack_;
  stack_ = std::move(newStack);
  for (auto& c : stack_) addChildViewController(c);
  std::vector<std::shared_ptr<ViewController>> removed;
  // Collects the old entries that are not in the new stack; dropRemoved detaches them once the
  // views have settled.
  for (auto& c : oldStack) {
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) removed.push_back(c);
  }
  auto dropRemoved = [removed] {
    for (auto& c : removed) {
      // A controller pushed again meanwhile stays.
      auto nav = c->navigationController();
      if (!nav) continue;
      auto& s = nav->stack_;
      if (std::find(s.begin(), s.end(), c) == s.end()) c->removeFromParentViewController();
    }
  };
  // Without a view there is nothing to move, so the removed controllers are detached at once.
  if (!isViewLoaded()) {
    dropRemoved();
    return;
  }
  syncBarItems();
  auto from = shown_;
  auto to = topViewController();
  // Same top (only lower entries changed): the bar is already synced and no view moves.
  if (from == to) {
    dropRemoved();
    return;
  }
  const bool onScreen = view()->window() != nullptr;
  // Sliding needs a window and both a from and a to controller; otherwise the change finishes at
  // once.
  animated = animated && onScreen && from && to;
  // Appearance calls go out only while on screen, and each begin here is matched by an end in
  // finish.
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  std::shared_ptr<View> fromView = from ? from->view() : nullptr;
  std::shared_ptr<View> toView = to ? to->view() : nullptr;
  const gfx::Rect b = container_->bounds();
  if (toView) {
    toView->setFrame(b);
    toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // For a pop, the incoming view goes under the outgoing one so the outgoing can slide off over
    // it; otherwise it goes on top.
    if (direction < 0 && fromView && fromView->superview() == container_) {
      container_->insertSubviewBelow(toView, fromView.get());
    } else {
      container_->addSubview(toView);
    }
  }
  // Set before any animation, so a change made during the slide compares against the new top.
  shown_ = to;
  auto finish = [from, to, fromView, toView, onScreen, dropRemoved, b] {
    // The outgoing view is detached and reset to the container's bounds, ready to be shown again
    // without a leftover offset.
    if (fromView && fromView != toView) {
      fromView->removeFromSuperview();
      fromView->setFrame(b);
    }
    if (toView) toView->setFrame(b);
    if (onScreen) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    dropRemoved();
  };
  if (!animated) {
    finish();
    return;
  }
  auto t = std::make_shared<Transition>();
  t->finish = finish;
  transitioning_ = t;
  const double w = b.width();
  // For a push, the new view starts one width to the right while the old one goes 30% of a width
  // left; a pop mirrors this. For example, at width 320 a push starts the new view at x 320 and
  // ends the old view at x -96.
  View::performWithoutAnimation([&] { toView->setFrame(b.offsetBy(direction > 0 ? w : -w * 0.3, 0)); });
  std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(keep);
  std::weak_ptr<Transition> weakT = t;
  View::animate(
      kTransitionDuration, 0, AnimationOptions{},
      [&] {
        toView->setFrame(b);
        fromView->setFrame(b.offsetBy(direction > 0 ? -w * 0.3 : w, 0));
      },
      [weak, weakT](bool) {
        auto self = weak.lock();
        auto tr = weakT.lock();
        // If a later change already ran finishTransition, transitioning_ is empty or a different
        // Transition, and nothing runs twice.
        if (self && tr && self->transitioning_ == tr) self->finishTransition();
      });
}

void NavigationController::finishTransition() {
  if (!transitioning_) return;
  // Cleared before finish runs, so a stack call made from inside finish finds nothing pending.
  auto t = std::move(transitioning_);
  transitioning_.reset();
  // Keeps this controller alive while finish may drop the last references held by others.
  auto keep = sharedController();
  t->finish();
}

// --- the bar ---

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  // Nothing to do when the flag already matches and, once loaded, the bar already shows that
  // state.
  if (hidden == barHidden_ && (!isViewLoaded() || bar_->isHidden() == hidden)) return;
  barHidden_ = hidden;
  // Without a view, a window or an animation, the bar is placed and hidden or shown directly.
  if (!isViewLoaded() || !animated || !view()->window()) {
    placeBar();
    bar_->setHidden(hidden);
    return;
  }
  const double w = view()->bounds().width();
  const gfx::Rect shown(0, StatusBar::kHeight, w, NavigationBar::kHeight);
  // Just above the view's top edge, where the bar slides to and from.
  const gfx::Rect gone(0, -NavigationBar::kHeight, w, NavigationBar::kHeight);
  auto bar = bar_;
  std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(sharedController());
  if (hidden) {
    View::animate(
        kBarAnimation, [bar, gone] { bar->setFrame(gone); },
        [weak, bar, shown](bool) {
          auto self = weak.lock();
          // If the bar was shown again before this slide ended, barHidden_ is false and the bar is
          // left alone.
          if (!self || !self->barHidden_) return;
          bar->setHidden(true);
          // Put back in its place while hidden, so a later unanimated show finds it there.
          bar->setFrame(shown);
        });
  } else {
    // Showing puts the bar at the hidden place, visible, without animation, then slides it down.
    View::performWithoutAnimation([&] {
      bar->setFrame(gone);
      bar->setHidden(false);
    });
    View::animate(kBarAnimation, [bar, shown] { bar->setFrame(shown); });
  }
}

}  // namespace ui
