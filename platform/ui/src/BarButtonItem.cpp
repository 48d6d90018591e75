/*
 * Bar items come in three kinds: titled, holding a custom view, or a fixed space. barView supplies
 * the view placed in a bar, building a tappable title view lazily for titled items. Setters update
 * the item, push the change to whichever view exists, then call changed so the owner can lay out
 * again. The title view refers to its item weakly, so it never keeps the item alive.
 */
#include "ui/BarButtonItem.h"

#include <cmath>

#include "ui/BarLabel.h"
#include "ui/Touch.h"

namespace ui {

namespace {

// The view of a plain (titled) item: its title; a touch lifted inside runs the item.
class PlainItemView : public BarLabel {
 public:
  explicit PlainItemView(std::weak_ptr<BarButtonItem> item) : item_(std::move(item)) {
    setUserInteractionEnabled(true);
    setTextAlignment(gfx::TextAlignment::Center);
    setFont(gfx::Font::systemFont(17));
  }
  // Only the lift runs the item; the other phases do nothing.
  void touchesBegan(const TouchSet&, const Event&) override {}
  void touchesMoved(const TouchSet&, const Event&) override {}
  void touchesCancelled(const TouchSet&, const Event&) override {}
  void touchesEnded(const TouchSet& touches, const Event&) override {
    auto t = anyTouch(touches);
    // A lift up to 10 points outside the bounds still counts as inside.
    if (!t || !bounds().insetBy(-10, -10).contains(t->locationInView(this))) return;
    if (auto item = item_.lock()) {
      if (item->isEnabled()) item->trigger();
    }
  }

 private:
  std::weak_ptr<BarButtonItem> item_;
};

}  // namespace

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const std::string& title, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = title;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto item = std::make_shared<BarButtonItem>();
  item->fixedSpace_ = true;
  item->width_ = width;
  return item;
}

void BarButtonItem::notify() {
  if (changed) changed();
}

void BarButtonItem::setWidth(double width) {
  width_ = width;
  notify();
}

void BarButtonItem::setTitle(const std::string& title) {
  title_ = title;
  if (auto label = std::dynamic_pointer_cast<BarLabel>(plainView_)) {
    label->setText(title);
    label->sizeToFit();
  }
  notify();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
  customView_ = std::move(view);
  if (customView_) customView_->setUserInteractionEnabled(enabled_);
  notify();
}

void BarButtonItem::trigger() {
  if (action_) {
    // keep holds the item alive while the action runs, even if the action drops its last owner.
    // shared_from_this needs the item owned by a shared_ptr, as the factories ensure.
    auto keep = shared_from_this();
    action_(*this);
  }
}

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (customView_) customView_->setUserInteractionEnabled(enabled);
  // A disabled title is drawn at 40% opacity.
  if (plainView_) plainView_->setAlpha(enabled ? 1.0 : 0.4);
  notify();
}

std::shared_ptr<View> BarButtonItem::barView() {
  // A fixed space has only its width and no view.
  if (fixedSpace_) return nullptr;
  if (customView_) return customView_;
  if (!plainView_) {
    auto v = std::make_shared<PlainItemView>(weak_from_this());
    v->setText(title_);
    v->sizeToFit();
    gfx::Rect f = v->frame();
    // The width is rounded up with 8 points of padding; the height is fixed at 30.
    v->setFrame({f.x(), f.y(), std::ceil(f.width()) + 8, 30});
    v->setAlpha(enabled_ ? 1.0 : 0.4);
    plainView_ = v;
  }
  return plainView_;
}

}  // namespace ui
