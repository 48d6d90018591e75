/*
 * Holds what one controller shows in a navigation bar: title, title view, back button and left and
 * right button lists. It calls its `changed` callback after every setter so the bar can update.
 * Each button in the left and right lists gets its own `changed` set to forward, through a weak
 * reference, to this item's notify, so a change to a button also reaches the bar.
 */
#include "ui/NavigationItem.h"

namespace ui {

void NavigationItem::notify() {
  // Without a callback, changes go nowhere.
  if (changed) changed();
}

void NavigationItem::watch(const Items& items) {
  // An item not owned by a shared_ptr gets an empty weak reference here, so its buttons' changes
  // are not forwarded.
  std::weak_ptr<NavigationItem> weak = weak_from_this();
  for (auto& item : items) {
    if (!item) continue;
    // Replaces any callback the button had, so a button watched by two items reports only to the
    // later one.
    item->changed = [weak] {
      if (auto self = weak.lock()) self->notify();
    };
  }
}

void NavigationItem::setTitle(const std::string& title) {
  title_ = title;
  notify();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  // Passing the view already set keeps it in its superview.
  if (titleView_ && titleView_ != view) titleView_->removeFromSuperview();
  titleView_ = std::move(view);
  notify();
}

void NavigationItem::setLeftBarButtonItems(Items items, bool) {
  for (auto& old : left_) {
    // Views of replaced buttons are taken out of the bar before the new list is stored.
    if (old && old->barView()) old->barView()->removeFromSuperview();
  }
  left_ = std::move(items);
  watch(left_);
  notify();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  // A null button clears the list.
  setLeftBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
}

void NavigationItem::setRightBarButtonItems(Items items, bool) {
  for (auto& old : right_) {
    if (old && old->barView()) old->barView()->removeFromSuperview();
  }
  right_ = std::move(items);
  watch(right_);
  notify();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  setRightBarButtonItems(item ? Items{std::move(item)} : Items{}, animated);
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  back_ = std::move(item);
  notify();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
  hidesBack_ = hides;
  notify();
}

}  // namespace ui
