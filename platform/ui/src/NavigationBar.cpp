/*
 * Lays out a bar for a stack of navigation items. A background view reaches 20 points above the
 * bar and carries a thin shadow line at its bottom edge. Left items, or a back button built here,
 * are placed from the left edge, right items from the right edge, and the title is centered in the
 * space left. Look values resolve from the bar itself, then the shared Appearance, then built-in
 * defaults. setItems hooks each item's changed callback to setNeedsLayout. layoutSubviews keeps
 * the background at the back and calls refresh, which compares the views it wants against shown_.
 */
#include "ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "Internal.h"
#include "base/Shared.h"
#include "ui/BarLabel.h"

namespace ui {

namespace {
const gfx::Color kDefaultBarColor = gfx::Color::white(0.97);
const gfx::Color kDefaultShadowColor = gfx::Color::white(0, 0.3);
}  // namespace

NavigationBar::Appearance& NavigationBar::appearance() {
  static Appearance a;
  // The registered reset restores the shared appearance to its defaults.
  base::registerSharedReset(&a, [] { a = Appearance(); });
  return a;
}

NavigationBar::NavigationBar() : View(gfx::Rect(0, 20, 320, kHeight)) { build(); }

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) { build(); }

void NavigationBar::build() {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  const double w = bounds().width();
  // Starts 20 points above the bar and is 20 points taller than it, so the bar color also fills
  // the strip above.
  background_ = std::make_shared<View>(gfx::Rect(0, -20, w, kHeight + 20));
  background_->setAutoresizingMask(AutoresizingFlexibleWidth);
  background_->setUserInteractionEnabled(false);
  // Lies at the background's bottom edge, so the half-point line hangs just under the bar.
  shadowLine_ = std::make_shared<View>(gfx::Rect(0, kHeight + 20, w, 0.5));
  shadowLine_->setAutoresizingMask(AutoresizingFlexibleWidth);
  background_->addSubview(shadowLine_);
  titleLabel_ = std::make_shared<BarLabel>();
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setAdjustsFontSizeToFitWidth(true, 0.7);
  // The background is not added here; layoutSubviews inserts it on the first layout.
  refreshBackground();
}

void NavigationBar::layoutSubviews() {
  // The background view is subview 0 whatever was added since.
  if (background_->superview().get() != this) {
    insertSubview(background_, 0);
  } else if (subviews().front() != background_) {
    sendSubviewToBack(background_.get());
  }
  const double w = bounds().width();
  // Both frames follow the current height, which may differ from kHeight.
  background_->setFrame({0, -20, w, bounds().height() + 20});
  shadowLine_->setFrame({0, bounds().height() + 20, w, 0.5});
  refresh();
}

void NavigationBar::refreshBackground() {
  auto image = backgroundImage();
  // A set background image, even an empty one, replaces the tint color. An empty image leaves the
  // bar see-through.
  if (image) {
    background_->setBackgroundColor(gfx::Color::clear());
    background_->layer().setContents(image->isEmpty() ? gfx::Image() : *image);
  } else {
    background_->layer().setContents(gfx::Image());
    background_->setBackgroundColor(barTintColor());
  }
  auto shadow = shadowImage();
  // An empty shadow image hides the line. A missing one shows the default color. Any other image
  // is shown over a clear color.
  if (shadow && shadow->isEmpty()) {
    shadowLine_->setHidden(true);
  } else {
    shadowLine_->setHidden(false);
    shadowLine_->setBackgroundColor(shadow ? gfx::Color::clear() : kDefaultShadowColor);
    shadowLine_->layer().setContents(shadow ? *shadow : gfx::Image());
  }
  setNeedsLayout();
}

void NavigationBar::refresh() {
  const double w = bounds().width();
  const double h = bounds().height();
  // Views change only when what is shown changes (adding a view asks for another layout).
  std::vector<std::shared_ptr<View>> want;
  // Removes wanted-before views only while this bar still holds them, adds the missing ones, and
  // records the new set.
  auto commit = [&] {
    for (auto& v : shown_) {
      if (std::find(want.begin(), want.end(), v) == want.end() && v->superview().get() == this)
        v->removeFromSuperview();
    }
    for (auto& v : want) {
      if (v->superview().get() != this) addSubview(v);
    }
    shown_ = want;
  };
  auto top = topItem();
  // With no top item every view shown before is removed.
  if (!top) {
    commit();
    return;
  }

  // Returns the edge after the last view plus a gap. Fixed spaces only move the edge, and negative
  // widths move it back. Example from the left: a 40-wide view at kMargin leaves the edge at
  // kMargin + 40 + kItemGap.
  auto placeItems = [&](const NavigationItem::Items& list, bool fromLeft) {
    double edge = fromLeft ? kMargin : w - kMargin;
    for (auto& item : list) {
      if (!item) continue;
      if (item->isFixedSpace()) {
        edge += fromLeft ? item->width() : -item->width();
        continue;
      }
      auto v = item->barView();
      if (!v) continue;
      // Plain text buttons take the tint; custom views keep their colors.
      if (auto label = std::dynamic_pointer_cast<BarLabel>(v); label && !item->customView()) {
        label->setTextColor(tintColor());
      }
      gfx::Size s = v->bounds().size;
      double x = fromLeft ? edge : edge - s.width;
      v->setFrame({x, std::round((h - s.height) / 2), s.width, s.height});
      want.push_back(v);
      edge = fromLeft ? x + s.width + kItemGap : x - kItemGap;
    }
    return edge;
  };

  NavigationItem::Items left = top->leftBarButtonItems();
  auto below = backItem();
  // A back button appears only when there are no left items, a previous item exists and the top
  // item does not hide it. Its title comes from the previous item's back button, then that item's
  // title, then "Back".
  if (left.empty() && below && !top->hidesBackButton()) {
    std::string text = below->backBarButtonItem() ? below->backBarButtonItem()->title()
                                                  : (below->title().empty() ? "Back" : below->title());
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared());
    const std::string label = "\u2039 " + text;
    // The button is reused while its label is unchanged. It holds the bar weakly, and onBack, when
    // set, replaces the pop.
    if (!backItem_ || backItem_->title() != label) {
      backItem_ = BarButtonItem::withTitle(label, [weak](BarButtonItem&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->onBack)
          self->onBack();
        else
          self->popNavigationItem(true);
      });
    }
    // The negative fixed space pulls the back button 8 points toward the edge.
    left = {BarButtonItem::fixedSpace(-8), backItem_};
  } else {
    backItem_.reset();
  }
  double leftEdge = placeItems(left, true);
  double rightEdge = placeItems(top->rightBarButtonItems(), false);
  // A side that placed nothing past the margin gives the title room up to the bar's edge.
  if (leftEdge <= kMargin) leftEdge = 0;
  if (rightEdge >= w - kMargin) rightEdge = w;

  std::shared_ptr<View> title = top->titleView();
  if (!title) {
    TitleTextAttributes attrs = titleTextAttributes();
    titleLabel_->setFont(attrs.font.value_or(gfx::Font::boldSystemFont(17)));
    titleLabel_->setTextColor(attrs.color.value_or(gfx::Color::black()));
    titleLabel_->setText(top->title());
    gfx::Size s = titleLabel_->sizeThatFits({w, h});
    titleLabel_->setFrame({0, 0, s.width, h});
    title = titleLabel_;
  }
  gfx::Size s = title->bounds().size;
  // The title is centered, then pushed inside the free span. Example: w 320, edges 100 and 300, a
  // 250-wide title goes to x 35, then 100, then 50, and at last x 100 with a width of 200.
  double x = (w - s.width) / 2;
  if (x < leftEdge) x = leftEdge;
  if (x + s.width > rightEdge) x = rightEdge - s.width;
  double width = s.width;
  if (x < leftEdge) {
    x = leftEdge;
    width = std::max(0.0, rightEdge - leftEdge);
  }
  // The built label fills the bar's height and may be narrowed. A title view keeps its size and is
  // centered vertically.
  if (title == titleLabel_) {
    title->setFrame({x, 0, width, h});
  } else {
    title->setFrame({x, std::round((h - s.height) / 2), s.width, s.height});
  }
  want.push_back(title);
  commit();
}

gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const { return {size.width, kHeight}; }

// --- items ---

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
  // The animated flag is ignored.
  items_ = std::move(items);
  std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared());
  for (auto& item : items_) {
    // Each item's change only asks for a layout, weakly, so an item does not keep the bar alive.
    item->changed = [weak] {
      if (auto self = weak.lock()) self->setNeedsLayout();
    };
  }
  setNeedsLayout();
  // A hidden bar measures its titles when it is shown.
  if (weak.lock() && !isHidden()) layoutIfNeeded();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated) {
  if (!item) return;
  // The list goes through setItems so every item, old and new, is hooked again.
  auto list = items_;
  list.push_back(std::move(item));
  setItems(std::move(list), animated);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool animated) {
  // An empty stack returns null and stays unchanged.
  if (items_.empty()) return nullptr;
  auto list = items_;
  auto popped = list.back();
  list.pop_back();
  setItems(std::move(list), animated);
  return popped;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

// --- look ---

void NavigationBar::setBackgroundImage(const gfx::Image& image) {
  backgroundImage_ = image;
  refreshBackground();
}

void NavigationBar::resetBackgroundImage() {
  backgroundImage_.reset();
  refreshBackground();
}

std::optional<gfx::Image> NavigationBar::backgroundImage() const {
  // A bar image set explicitly wins over the shared one, even when it is empty.
  return backgroundImage_ ? backgroundImage_ : appearance().backgroundImage;
}

void NavigationBar::setShadowImage(const gfx::Image& image) {
  shadowImage_ = image;
  refreshBackground();
}

std::optional<gfx::Image> NavigationBar::shadowImage() const {
  return shadowImage_ ? shadowImage_ : appearance().shadowImage;
}

void NavigationBar::setBarTintColor(const gfx::Color& color) {
  barTint_ = color;
  refreshBackground();
}

gfx::Color NavigationBar::barTintColor() const {
  if (barTint_) return *barTint_;
  return appearance().barTintColor.value_or(kDefaultBarColor);
}

void NavigationBar::setTintColor(const gfx::Color& color) {
  tint_ = color;
  setNeedsLayout();
}

gfx::Color NavigationBar::tintColor() const {
  if (tint_) return *tint_;
  return appearance().tintColor.value_or(gfx::Color::fromRGBA8(0, 122, 255));
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes& attributes) {
  titleAttributes_ = attributes;
  setNeedsLayout();
}

TitleTextAttributes NavigationBar::titleTextAttributes() const {
  TitleTextAttributes a = titleAttributes_;
  // Each attribute the bar leaves unset falls back to the shared appearance separately.
  if (!a.font) a.font = appearance().titleTextAttributes.font;
  if (!a.color) a.color = appearance().titleTextAttributes.color;
  return a;
}

void NavigationBar::setTranslucent(bool on) { translucent_ = on; }

}  // namespace ui
