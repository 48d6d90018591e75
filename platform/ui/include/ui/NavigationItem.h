#pragma once
// What a navigation bar shows for one controller: a title (or a title view), left and
// right items, the back item. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/BarButtonItem.h"
#include "ui/View.h"

namespace ui {

class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
 public:
  using Items = std::vector<std::shared_ptr<BarButtonItem>>;

  NavigationItem() = default;
  explicit NavigationItem(std::string title) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  // Shown centred in place of the title, at its own size (null: the title).
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);

  // Left items run from the left edge inwards, right items from the right edge inwards.
  const Items& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(Items items, bool animated = false);
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  const Items& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(Items items, bool animated = false);
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }

  // The item shown to go back to this one from the item above (null: a "Back" item with
  // this item's title).
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool hides, bool animated = false);

  // Internal: the bar showing the item listens here.
  std::function<void()> changed;

 private:
  void notify();
  void watch(const Items& items);
  std::string title_;
  std::shared_ptr<View> titleView_;
  Items left_;
  Items right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBack_ = false;
};

}  // namespace ui
