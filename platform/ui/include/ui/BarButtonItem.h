#pragma once
// An item of a navigation bar: a custom view, a plain titled button, or a fixed space
// (a width, negative to pull the next item towards the edge). Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "ui/View.h"

namespace ui {

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;

  // Subclasses are made with std::make_shared and set a custom view.
  BarButtonItem() = default;
  virtual ~BarButtonItem() = default;

  // A plain item: its title drawn in the bar's tint colour; a tap runs `action` (which
  // should capture its target weakly).
  static std::shared_ptr<BarButtonItem> withTitle(const std::string& title, Action action = {});
  // An item showing `view` at the view's own size.
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  // A fixed space of `width` points (negative moves the next item outwards).
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);

  bool isFixedSpace() const { return fixedSpace_; }
  double width() const { return width_; }
  void setWidth(double width);

  // The plain item's title (subclasses may answer from their custom view).
  virtual std::string title() const { return title_; }
  virtual void setTitle(const std::string& title);
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);
  void setAction(Action action) { action_ = std::move(action); }
  // Runs the action (what a tap on a plain item does).
  void trigger();

  // Disabled: the item's view takes no touches and a plain item's title is dimmed.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // The view the bar shows for the item: the custom view, or a titled button made on first
  // use (null for a fixed space).
  std::shared_ptr<View> barView();

  // Internal: called when the item's look changed (the bar lays out again).
  std::function<void()> changed;

 private:
  void notify();
  std::string title_;
  std::shared_ptr<View> customView_;
  std::shared_ptr<View> plainView_;
  Action action_;
  double width_ = 0;
  int tag_ = 0;
  bool fixedSpace_ = false;
  bool enabled_ = true;
};

}  // namespace ui
