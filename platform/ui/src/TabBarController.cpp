/*
 * Keeps a list of child view controllers and a tab bar pinned to the bottom edge, and shows one
 * child's view at a time inside a full-size container view. setViewControllers keeps the child
 * list, the bar's items and the selection in step with one another. setSelectedIndex only records
 * the index until the root view exists; after that it calls show, which swaps the child views and
 * sends appearance transitions only while the root view is in a window. Taps on the bar reach
 * userSelectedIndex, which lets the delegate veto the selection and tells it once the selection is
 * done. loadView builds the views and applies any selection recorded before loading.
 */
#include "ui/TabBarController.h"

#include <algorithm>

#include "Internal.h"
#include "ui/Screen.h"

namespace ui {

TabBarController::TabBarController() {
  gfx::Size s = Screen::main().size();
  // The bar starts at the bottom of the main screen, kHeight tall; loadView frames it again
  // against the root view's bounds.
  bar_ = std::make_shared<TabBar>(gfx::Rect(0, s.height - TabBar::kHeight, s.width, TabBar::kHeight));
  bar_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
}

TabBarController::~TabBarController() = default;

const std::shared_ptr<TabBar>& TabBarController::tabBar() { return bar_; }

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(gfx::Color::white());
  v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(v);
  // The container is added before the bar, so the bar stays above any child view placed in the
  // container.
  container_ = std::make_shared<View>(v->bounds());
  container_->setBackgroundColor(gfx::Color::clear());
  container_->setOpaque(false);
  container_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  v->addSubview(container_);
  const gfx::Rect b = v->bounds();
  bar_->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
  v->addSubview(bar_);
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& c : controllers_) items.push_back(c->tabBarItemPtr());
  bar_->setItems(items);
  // The bar's closure holds the controller weakly, because the controller owns the bar and a
  // strong capture would keep both alive in a cycle.
  std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(sharedController());
  bar_->onItemTapped = [weak](const std::shared_ptr<TabBarItem>& item) {
    auto self = weak.lock();
    if (!self) return;
    for (size_t i = 0; i < self->controllers_.size(); ++i) {
      // Items are matched by pointer identity, so a tapped item that belongs to no child does
      // nothing.
      if (self->controllers_[i]->tabBarItemPtr() == item) {
        self->userSelectedIndex(long(i));
        return;
      }
    }
  };
  // A selection made before loading was only stored, so it is shown here.
  if (selectedIndex_ >= 0) show(selectedIndex_);
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
  detail::checkMainThread("TabBarController::setViewControllers");
  // Null entries are dropped, so every index counts a real controller.
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  // Holds a strong reference to this controller until the call returns, while children are removed
  // and their callbacks run.
  auto keep = sharedController();
  auto selected = selectedViewController();
  for (auto& old : controllers_) {
    if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) {
      // Only the displayed child has its view in the container, and it gets disappearance
      // callbacks only when the root view is in a window.
      if (old == shown_ && isViewLoaded()) {
        const bool onScreen = view()->window() != nullptr;
        if (onScreen) old->beginAppearanceTransition(false, false);
        old->view()->removeFromSuperview();
        if (onScreen) old->endAppearanceTransition();
        shown_.reset();
      }
      old->removeFromParentViewController();
    }
  }
  controllers_ = std::move(controllers);
  for (auto& c : controllers_) addChildViewController(c);
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& c : controllers_) items.push_back(c->tabBarItemPtr());
  bar_->setItems(items);
  // The old selection is kept by identity when it is still present, and otherwise the first child
  // is chosen. For example, with [A, B, C] and B selected, a new list [C, B] selects index 1; an
  // empty list selects nothing.
  long index = controllers_.empty() ? -1 : 0;
  if (auto it = std::find(controllers_.begin(), controllers_.end(), selected); selected && it != controllers_.end())
    index = long(it - controllers_.begin());
  // The index is cleared first, so an empty list leaves selectedViewController returning null.
  selectedIndex_ = -1;
  if (index >= 0) setSelectedIndex(index);
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  // A negative or stale index yields null.
  if (selectedIndex_ < 0 || size_t(selectedIndex_) >= controllers_.size()) return nullptr;
  return controllers_[size_t(selectedIndex_)];
}

void TabBarController::setSelectedIndex(long index) {
  // An out-of-range index is ignored and the current selection stays.
  if (index < 0 || size_t(index) >= controllers_.size()) return;
  if (!isViewLoaded()) {
    selectedIndex_ = index;
    bar_->setSelectedItem(controllers_[size_t(index)]->tabBarItemPtr());
    return;
  }
  show(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
  auto it = std::find(controllers_.begin(), controllers_.end(), controller);
  if (it != controllers_.end()) setSelectedIndex(long(it - controllers_.begin()));
}

void TabBarController::show(long index) {
  auto keep = sharedController();
  auto to = controllers_[size_t(index)];
  selectedIndex_ = index;
  bar_->setSelectedItem(to->tabBarItemPtr());
  // Selecting the child that is already shown only updates the bar.
  if (to == shown_) return;
  auto from = shown_;
  const bool onScreen = view()->window() != nullptr;
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, false);
    to->beginAppearanceTransition(true, false);
  }
  auto tv = to->view();
  // The child's view fills the container and resizes with it.
  tv->setFrame(container_->bounds());
  tv->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  container_->addSubview(tv);
  // The old view is removed only after the new one is in place, and only when it still sits in
  // this container.
  if (from && from->isViewLoaded() && from->view()->superview() == container_) from->view()->removeFromSuperview();
  shown_ = to;
  if (onScreen) {
    if (from) from->endAppearanceTransition();
    to->endAppearanceTransition();
  }
}

void TabBarController::userSelectedIndex(long index) {
  if (index < 0 || size_t(index) >= controllers_.size()) return;
  auto keep = sharedController();
  auto target = controllers_[size_t(index)];
  auto d = delegate_.lock();
  // The delegate is held weakly; when it is gone, the tap selects without asking.
  if (d && !d->tabBarControllerShouldSelectViewController(*this, *target)) return;
  setSelectedIndex(index);
  if (d) d->tabBarControllerDidSelectViewController(*this, *target);
}

}  // namespace ui
