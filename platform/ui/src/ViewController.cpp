/*
 * Gives each controller a lazily loaded view that it owns, and tracks the view's appearance as a
 * will/did state machine. That machine is driven by the view entering and leaving a window, or by
 * explicit begin/end appearance transitions that hold it until they end. Controllers form a
 * parent/child tree used for lookups and presentation. Presenting adds the presented view
 * full-window and removes the presenter's view; dismissing puts it back at its recorded place. A
 * process-wide list keeps a root controller per window alive and puts its view at the window's
 * back.
 */
#include "ui/ViewController.h"

#include <algorithm>

#include "Internal.h"
#include "base/Log.h"
#include "base/Shared.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TabBar.h"
#include "ui/TabBarController.h"
#include "ui/Window.h"

namespace ui {

namespace {
// The presentation slide length, in seconds.
constexpr double kPresentDuration = 0.3;
}

ViewController::ViewController() = default;

ViewController::~ViewController() = default;

// --- view ---

std::shared_ptr<View> ViewController::view() {
  if (view_) return view_;
  // A call made while loadView is running gets null instead of starting another load.
  if (loadingView_) return nullptr;
  detail::checkMainThread("ViewController::view");
  loadingView_ = true;
  loadView();
  // If loadView set no view, a plain screen-sized view is used. viewDidLoad runs only after
  // loading is done.
  if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
  loadingView_ = false;
  viewDidLoad();
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ == view) return;
  if (view_) view_->setOwner({});
  view_ = std::move(view);
  if (!view_) return;
  // Ownership needs a weak_ptr to this controller. Without one, the view is kept but has no owner,
  // so no appearance callbacks reach this controller.
  auto self = std::static_pointer_cast<ViewOwner>(weak_from_this().lock());
  if (!self) {
    base::logError("ui: a view controller not held by a shared_ptr cannot own its view");
    return;
  }
  view_->setOwner(self);
}

void ViewController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(gfx::Color::white());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(v);
}

// --- appearance ---

void ViewController::setAppearance(bool appearing, bool animated, bool will) {
  // Will phases start only from the opposite state or its in-progress state, and did phases finish
  // only their own in-progress state. Repeated calls are therefore ignored. For example, a
  // will-appear on an Appeared controller does nothing.
  if (will) {
    if (appearing && (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing)) {
      appearance_ = AppearanceState::Appearing;
      viewWillAppear(animated);
    } else if (!appearing && (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing)) {
      appearance_ = AppearanceState::Disappearing;
      viewWillDisappear(animated);
    }
    return;
  }
  if (appearing && appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(animated);
  } else if (!appearing && appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(animated);
  }
}

void ViewController::ownedViewWillMoveToWindow(View& view, Window* newWindow) {
  // The view's current window is compared with the new one, so moves within one window change
  // nothing. Callbacks are marked animated only while a transition is held.
  const bool inWindow = view.window() != nullptr;
  if (newWindow && !inWindow) setAppearance(true, transitionAnimated_ && heldTransitions_ > 0, true);
  if (!newWindow && inWindow) setAppearance(false, transitionAnimated_ && heldTransitions_ > 0, true);
}

void ViewController::ownedViewDidMoveToWindow(View& view) {
  // While a transition is held, the did phase waits for endAppearanceTransition.
  if (heldTransitions_ > 0) return;
  setAppearance(view.window() != nullptr, false, false);
}

void ViewController::forEachControllerIn(View& root, const std::function<void(ViewController&)>& fn) {
  // All controllers are collected before fn runs, so fn may change the view tree. The root's own
  // owner is included, first.
  std::vector<std::shared_ptr<ViewController>> found;
  std::function<void(View&)> walk = [&](View& v) {
    if (auto c = controllerOf(v)) found.push_back(c);
    for (auto& s : std::vector<std::shared_ptr<View>>(v.subviews())) walk(*s);
  };
  walk(root);
  for (auto& c : found) fn(*c);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  auto keep = sharedController();
  auto root = view();
  auto each = [&](ViewController& c) {
    // Each begin adds a hold, so nested begins need the same number of ends.
    ++c.heldTransitions_;
    c.transitionAnimated_ = animated;
    c.setAppearance(appearing, animated, true);
  };
  // A null root means the view is still loading, and then only this controller is updated.
  if (root)
    forEachControllerIn(*root, each);
  else
    each(*this);
}

void ViewController::endAppearanceTransition() {
  auto keep = sharedController();
  auto each = [](ViewController& c) {
    if (c.heldTransitions_ > 0) --c.heldTransitions_;
    if (c.heldTransitions_ > 0) return;
    const bool animated = c.transitionAnimated_;
    c.transitionAnimated_ = false;
    // The did phase follows where the view really is. A controller that began appearing but never
    // reached a window is quietly set to Disappeared, without viewDidAppear.
    const bool inWindow = c.view_ && c.view_->window();
    if (c.appearance_ == AppearanceState::Appearing) {
      if (inWindow)
        c.setAppearance(true, animated, false);
      else
        c.appearance_ = AppearanceState::Disappeared;
    } else if (c.appearance_ == AppearanceState::Disappearing) {
      if (!inWindow)
        c.setAppearance(false, animated, false);
      else
        c.appearance_ = AppearanceState::Appeared;
    }
  };
  // Uses view_ rather than view(), so ending a transition never loads a view.
  if (view_)
    forEachControllerIn(*view_, each);
  else
    each(*this);
}

// --- items ---

void ViewController::setTitle(const std::string& title) {
  title_ = title;
  navigationItem().setTitle(title);
}

NavigationItem& ViewController::navigationItem() { return *navigationItemPtr(); }

std::shared_ptr<NavigationItem> ViewController::navigationItemPtr() {
  // The item takes the title it had when created; setTitle keeps it up to date afterwards.
  if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
  return navigationItem_;
}

TabBarItem& ViewController::tabBarItem() { return *tabBarItemPtr(); }

// The tab bar item copies the title only when created. setTitle does not update it.
std::shared_ptr<TabBarItem> ViewController::tabBarItemPtr() {
  if (!tabBarItem_) {
    tabBarItem_ = std::make_shared<TabBarItem>();
    tabBarItem_->setTitle(title_);
  }
  return tabBarItem_;
}

// --- containment ---

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
  if (!child || child.get() == this) return;
  if (child->parentViewController().get() == this) return;
  auto self = sharedController();
  if (!self) {
    base::logError("ui: addChildViewController on a controller not held by a shared_ptr");
    return;
  }
  // A child has one parent, so it is detached from any previous parent first.
  child->removeFromParentViewController();
  children_.push_back(child);
  child->parent_ = self;
  child->didMoveToParentViewController(this);
}

void ViewController::removeFromParentViewController() {
  auto parent = parent_.lock();
  if (!parent) return;
  // keep holds this controller alive once the parent's list drops it.
  auto keep = sharedController();
  auto& siblings = parent->children_;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; }),
                 siblings.end());
  parent_.reset();
  didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  // Returns the nearest ancestor of that type, skipping others in between.
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
  }
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
  }
  return nullptr;
}

std::shared_ptr<ViewController> ViewController::controllerOf(const View& view) {
  return std::dynamic_pointer_cast<ViewController>(view.owner());
}

// --- presentation ---

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
  detail::checkMainThread("ViewController::presentViewController");
  if (!controller) return;
  // The presenter: the controller of the window-level view this controller's view is in
  // (its outermost parent when that owns no such view).
  auto presenter = sharedController();
  while (auto p = presenter->parentViewController()) presenter = p;
  // The first check uses the outermost parent. The one below checks the controller that owns the
  // window-level view, which may be a different controller.
  if (presenter->presented_) {
    base::logError("ui: presentViewController while the presenter already presents a controller");
    return;
  }
  auto ownView = view();
  auto window = ownView ? ownView->window() : nullptr;
  if (!window) {
    base::logError("ui: presentViewController from a controller whose view is in no window");
    return;
  }
  std::shared_ptr<View> top = ownView;
  while (top->superview() && top->superview().get() != window.get()) top = top->superview();
  if (auto owner = controllerOf(*top)) presenter = owner;
  if (presenter->presented_) {
    base::logError("ui: presentViewController while the presenter already presents a controller");
    return;
  }
  if (controller->presenting_.lock() || controller->parentViewController()) {
    base::logError("ui: presentViewController with a controller that is presented or has a parent");
    return;
  }
  auto presenterView = presenter->view();
  presenter->presented_ = controller;
  controller->presenting_ = presenter;
  controller->beingPresented_ = true;
  // The presenter view's superview and index are saved so dismissal can put it back in the same
  // place.
  presenter->presenterSuperview_ = presenterView->superview();
  if (auto sup = presenterView->superview()) {
    auto& subs = sup->subviews();
    presenter->presenterIndex_ = size_t(std::find(subs.begin(), subs.end(), presenterView) - subs.begin());
  }

  auto shown = controller->view();
  const gfx::Rect full = window->bounds();
  controller->beginAppearanceTransition(true, animated);
  presenter->beginAppearanceTransition(false, animated);
  shown->setFrame(full);
  shown->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // When animated, the view starts one window height below and slides up to full.
  if (animated) shown->setFrame(full.offsetBy(0, full.height()));
  window->addSubview(shown);

  auto finish = [presenter, controller, presenterView, completion](bool) {
    // A dismissal that began before the end has put the presenter back already.
    if (presenter->presented_ == controller && !controller->beingDismissed_) presenterView->removeFromSuperview();
    controller->beingPresented_ = false;
    controller->endAppearanceTransition();
    presenter->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated) {
    View::animate(
        kPresentDuration, [shown, full] { shown->setFrame(full); }, finish);
  } else {
    finish(true);
  }
}

// A controller that presents nothing forwards the call to the presenter of itself or of its
// nearest parent that was presented. With neither, the completion runs at once.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
  detail::checkMainThread("ViewController::dismissViewController");
  if (!presented_) {
    for (auto c = sharedController(); c; c = c->parentViewController()) {
      if (auto p = c->presenting_.lock()) {
        p->dismissViewController(animated, std::move(completion));
        return;
      }
    }
    // Not presented and presenting nothing: nothing to dismiss.
    if (completion) completion();
    return;
  }
  auto presenter = sharedController();
  auto controller = presented_;
  // A second dismiss during one that is running returns at once, and its completion is not called.
  if (controller->beingDismissed_) return;
  // Whatever the presented controller presents goes first, at once.
  if (controller->presented_) controller->dismissViewController(false);
  controller->beingDismissed_ = true;
  auto shown = controller->view();
  auto window = shown->window();
  auto presenterView = presenter->view();

  controller->beginAppearanceTransition(false, animated);
  presenter->beginAppearanceTransition(true, animated);
  // Restores the presenter's view only if presentation removed it. When both views sit in the
  // window, it goes just below the shown view; otherwise it goes at the recorded index, clamped to
  // the current count.
  if (!presenterView->superview()) {
    std::shared_ptr<View> sup = presenter->presenterSuperview_.lock();
    if (!sup) sup = window;
    if (sup) {
      if (sup == window && shown->superview() == window) {
        sup->insertSubviewBelow(presenterView, shown.get());
      } else {
        sup->insertSubview(presenterView, std::min(presenter->presenterIndex_, sup->subviews().size()));
      }
    }
  }
  auto finish = [presenter, controller, shown, completion](bool) {
    shown->removeFromSuperview();
    if (presenter->presented_ == controller) presenter->presented_.reset();
    controller->presenting_.reset();
    controller->beingDismissed_ = false;
    controller->endAppearanceTransition();
    presenter->endAppearanceTransition();
    if (completion) completion();
  };
  // With no window there is nothing to slide, so the dismissal finishes at once.
  if (animated && window) {
    gfx::Rect to = shown->frame().offsetBy(0, window->bounds().height());
    View::animate(
        kPresentDuration, [shown, to] { shown->setFrame(to); }, finish);
  } else {
    finish(true);
  }
}

// --- window root ---

namespace {
// window lets entries of destroyed windows be pruned, key is the address used for lookup, and
// controller keeps the root controller alive.
struct RootEntry {
  std::weak_ptr<View> window;
  const View* key = nullptr;
  std::shared_ptr<ViewController> controller;
};
std::vector<RootEntry>& roots() {
  static std::vector<RootEntry> list;
  // The reset list forgets its entries once it ran: join it again on each use.
  base::registerSharedReset(&list, [] { list.clear(); });
  // Entries whose window is gone are dropped on every access.
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& e) { return e.window.expired(); }), list.end());
  return list;
}
}  // namespace

namespace detail {
void resetWindowRoots() {
  // Moved out first: the controllers' destructors may look the roots up again.
  auto old = std::move(roots());
  roots().clear();
  old.clear();
}
}  // namespace detail

void setRootViewController(Window& window, std::shared_ptr<ViewController> controller) {
  detail::checkMainThread("setRootViewController");
  auto& list = roots();
  auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.key == &window; });
  std::shared_ptr<ViewController> old;
  if (it != list.end()) {
    old = it->controller;
    list.erase(it);
  }
  // Setting the same controller again keeps its entry and leaves its view untouched.
  if (old == controller && controller) {
    list.push_back({window.shared(), &window, controller});
    return;
  }
  // The old view is removed only if it was loaded and sits directly in the window, so setting a
  // root never forces a view to load.
  if (old && old->isViewLoaded() && old->view()->superview().get() == &window) old->view()->removeFromSuperview();
  if (!controller) return;
  list.push_back({window.shared(), &window, controller});
  auto v = controller->view();
  v->setFrame(window.bounds());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // Index 0 places the root view behind everything else in the window, such as presented views.
  window.insertSubview(v, 0);
}

std::shared_ptr<ViewController> rootViewController(const Window& window) {
  for (auto& e : roots()) {
    if (e.key == &window) return e.controller;
  }
  return nullptr;
}

}  // namespace ui
