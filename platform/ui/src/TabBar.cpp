/*
 * Builds a tab bar with one button per item. Each TabBarItem setter calls the item's changed
 * callback, and setItems points that callback at the item's button so the button refreshes itself.
 * A button shows the normal or selected image and a title, with attributes resolved per state, and
 * reports taps through onTap to the bar's onItemTapped. The bar lays out its buttons either
 * centred, using a fixed item width or each button's content width, or evenly across its width.
 * Each button's touch area reaches to the midpoints between it and its neighbours, for both
 * hitTest and the button's own tap check.
 */
#include "ui/TabBar.h"

#include <algorithm>
#include <cmath>

#include "base/Shared.h"
#include "ui/BarLabel.h"
#include "ui/Touch.h"

namespace ui {

namespace {
constexpr double kImageTop = 5;
constexpr double kTitleBottom = 3;
const gfx::Color kDefaultTitleColor = gfx::Color::white(0.57);
const gfx::Color kDefaultBarColor = gfx::Color::white(0.97);
}  // namespace

// --- item ---

TabBarItem::TabBarItem(std::string title, gfx::Image image, gfx::Image selectedImage, int tag)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)), tag_(tag) {}

void TabBarItem::notify() {
  if (changed) changed();
}
void TabBarItem::setTitle(const std::string& title) {
  title_ = title;
  notify();
}
void TabBarItem::setImage(const gfx::Image& image) {
  image_ = image;
  notify();
}
void TabBarItem::setSelectedImage(const gfx::Image& image) {
  selectedImage_ = image;
  notify();
}
void TabBarItem::setRenderingMode(ImageRenderingMode mode) {
  renderingMode_ = mode;
  notify();
}
void TabBarItem::setTitlePositionAdjustment(gfx::Size offset) {
  titleOffset_ = offset;
  notify();
}
void TabBarItem::setTitleTextAttributes(ControlStateFlags state, const TabTitleAttributes& attributes) {
  attributes_[state] = attributes;
  notify();
}

std::map<ControlStateFlags, TabTitleAttributes>& TabBarItem::appearance() {
  static std::map<ControlStateFlags, TabTitleAttributes> a;
  base::registerSharedReset(&a, [] { a.clear(); });
  return a;
}

TabTitleAttributes TabBarItem::titleTextAttributes(ControlStateFlags state) const {
  TabTitleAttributes out;
  // The item's own attributes come first. The shared appearance then fills in a missing font or
  // colour, one field at a time.
  if (auto it = attributes_.find(state); it != attributes_.end()) out = it->second;
  auto& shared = appearance();
  if (auto it = shared.find(state); it != shared.end()) {
    if (!out.font) out.font = it->second.font;
    if (!out.color) out.color = it->second.color;
  }
  // A selected state without values of its own takes the normal state's font.
  if (state == ControlStateSelected && !out.font) out.font = titleTextAttributes(ControlStateNormal).font;
  return out;
}

// --- button ---

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item) : item_(std::move(item)) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  image_ = std::make_shared<View>();
  image_->setBackgroundColor(gfx::Color::clear());
  image_->setUserInteractionEnabled(false);
  title_ = std::make_shared<BarLabel>();
  title_->setTextAlignment(gfx::TextAlignment::Center);
}

void TabBarButton::setSelected(bool selected) {
  selected_ = selected;
  refresh();
}

void TabBarButton::refresh() {
  // Subviews are attached on the first refresh that finds shared() non-null. After that, image_
  // has this button as its superview, so they are never added twice.
  if (image_->superview().get() != this && shared()) {
    addSubview(image_);
    addSubview(title_);
  }
  // The selected image is used only when the button is selected and that image is non-empty. The
  // image view is then sized to the chosen image.
  const gfx::Image& img = selected_ && !item_->selectedImage().isEmpty() ? item_->selectedImage() : item_->image();
  image_->layer().setContents(img);
  image_->setBounds({0, 0, img.size().width, img.size().height});
  TabTitleAttributes attrs = item_->titleTextAttributes(selected_ ? ControlStateSelected : ControlStateNormal);
  gfx::Color fallback = kDefaultTitleColor;
  if (selected_) {
    // A selected title without its own colour takes the bar's tint, but only when the button sits
    // in a TabBar. Otherwise the default grey is used.
    if (auto bar = std::dynamic_pointer_cast<TabBar>(superview())) fallback = bar->tintColor();
  }
  title_->setFont(attrs.font.value_or(gfx::Font::systemFont(10)));
  title_->setTextColor(attrs.color.value_or(fallback));
  title_->setText(item_->title());
  setNeedsLayout();
}

double TabBarButton::contentWidth() const {
  double w = std::max(item_->image().size().width, item_->selectedImage().size().width);
  // The width is the widest of the two images and the title, rounded up. Centred layout uses it
  // when no item width is set.
  return std::ceil(std::max(w, title_->sizeThatFits({}).width));
}

void TabBarButton::layoutSubviews() {
  const gfx::Rect b = bounds();
  gfx::Size is = image_->bounds().size;
  // The image is centred horizontally on a whole point, 5 points from the top. In an 80-wide
  // button, a 30-wide image sits at x = 25.
  image_->setFrame({std::round((b.width() - is.width) / 2), kImageTop, is.width, is.height});
  gfx::Size ts = title_->sizeThatFits({});
  gfx::Size off = item_->titlePositionAdjustment();
  double tw = std::min(b.width(), ts.width);
  // The title is no wider than the button and sits 3 points above the bottom, moved by the item's
  // offset.
  title_->setFrame(
      {(b.width() - tw) / 2 + off.width, b.height() - kTitleBottom - ts.height + off.height, tw, ts.height});
}

void TabBarButton::touchesEnded(const TouchSet& touches, const Event&) {
  auto t = anyTouch(touches);
  if (!t) return;
  auto bar = std::dynamic_pointer_cast<TabBar>(superview());
  const bool inside =
      bar ? bar->hitAreaOf(*this).contains(t->locationInView(bar.get())) : bounds().contains(t->locationInView(this));
  if (inside && onTap) onTap(*this);
}

// --- bar ---

TabBar::TabBar() : View(gfx::Rect(0, 0, 320, kHeight)) { build(); }
TabBar::TabBar(const gfx::Rect& frame) : View(frame) { build(); }

void TabBar::build() {
  setBackgroundColor(kDefaultBarColor);
  shadowLine_ = std::make_shared<View>(gfx::Rect(0, -0.5, bounds().width(), 0.5));
  shadowLine_->setBackgroundColor(gfx::Color::white(0, 0.3));
  shadowLine_->setAutoresizingMask(AutoresizingFlexibleWidth);
  shadowLine_->setUserInteractionEnabled(false);
  background_ = std::make_shared<View>(bounds());
  background_->setBackgroundColor(gfx::Color::clear());
  background_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  background_->setUserInteractionEnabled(false);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  items_ = std::move(items);
  std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(shared());
  for (auto& item : items_) {
    auto button = std::make_shared<TabBarButton>(item);
    std::weak_ptr<TabBarButton> wb = button;
    // The weak capture keeps an item from holding its button alive. Each setItems call overwrites
    // the callback, so only the newest button for an item gets refreshed.
    item->changed = [wb] {
      if (auto b = wb.lock()) b->refresh();
    };
    button->onTap = [weak](TabBarButton& b) {
      auto self = weak.lock();
      if (self && self->onItemTapped) self->onItemTapped(b.item());
    };
    buttons_.push_back(button);
    // A button is added only while the bar has an owner. Otherwise layoutSubviews adds it later.
    if (weak.lock()) addSubview(button);
    // An item that was already selected keeps its selected look in the new set.
    button->setSelected(item == selected_.lock());
  }
  setNeedsLayout();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const { return selected_.lock(); }

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
  selected_ = item;
  // Items are compared by pointer. A null item leaves every button deselected.
  for (auto& b : buttons_) b->setSelected(b->item() == item);
}

void TabBar::setItemPositioning(TabBarItemPositioning positioning) {
  positioning_ = positioning;
  setNeedsLayout();
}
void TabBar::setItemSpacing(double spacing) {
  itemSpacing_ = spacing;
  setNeedsLayout();
}
void TabBar::setItemWidth(double width) {
  itemWidth_ = width;
  setNeedsLayout();
}
void TabBar::setTintColor(const gfx::Color& color) {
  tint_ = color;
  for (auto& b : buttons_) b->refresh();
}
void TabBar::setBackgroundImage(const gfx::Image& image) {
  background_->layer().setContents(image);
  // The background colour is cleared so the image shows through. An empty image brings the default
  // colour back.
  setBackgroundColor(image.isEmpty() ? kDefaultBarColor : gfx::Color::clear());
}
void TabBar::setShadowImage(const gfx::Image& image) {
  shadowLine_->setHidden(image.isEmpty());
  // An image replaces the default 30%-black line, and an empty image hides the line entirely.
  shadowLine_->setBackgroundColor(gfx::Color::clear());
  shadowLine_->layer().setContents(image);
}

std::vector<std::shared_ptr<BarLabel>> TabBar::titleLabels() const {
  std::vector<std::shared_ptr<BarLabel>> out;
  for (auto& b : buttons_) out.push_back(b->titleLabel());
  return out;
}

gfx::Rect TabBar::hitAreaOf(const TabBarButton& button) const {
  const gfx::Rect bb = bounds();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].get() != &button) continue;
    const gfx::Rect f = button.frame();
    // Each share reaches to the midpoints between neighbours, and the ends reach the bar's edges.
    // Example: buttons at [0, 100] and [120, 220] in a 240-wide bar get 0 to 110 and 110 to 240.
    const double left = i == 0 ? 0 : (buttons_[i - 1]->frame().maxX() + f.x()) / 2;
    const double right = i + 1 == buttons_.size() ? bb.width() : (f.maxX() + buttons_[i + 1]->frame().x()) / 2;
    return {left, 0, std::max(0.0, right - left), bb.height()};
  }
  return button.frame();
}

std::shared_ptr<View> TabBar::hitTest(gfx::Point point, const Event* event) {
  auto hit = View::hitTest(point, event);
  // Between or beside the drawn items the bar itself would take the touch: the item whose
  // share holds the point takes it instead.
  if (!hit || (hit.get() != this && hit != background_ && hit != shadowLine_)) return hit;
  for (auto& b : buttons_) {
    if (!b->isHidden() && b->isUserInteractionEnabled() && hitAreaOf(*b).contains(point)) return b;
  }
  return hit;
}

void TabBar::layoutSubviews() {
  if (background_->superview().get() != this) {
    // The background and shadow views go in at indices 0 and 1, behind the buttons.
    insertSubview(background_, 0);
    insertSubview(shadowLine_, 1);
  }
  for (auto& b : buttons_) {
    if (b->superview().get() != this) addSubview(b);
  }
  const gfx::Rect bb = bounds();
  const size_t n = buttons_.size();
  if (n == 0) return;
  if (positioning_ == TabBarItemPositioning::Centered) {
    std::vector<double> widths;
    double total = 0;
    for (auto& b : buttons_) {
      double w = itemWidth_ > 0 ? itemWidth_ : b->contentWidth();
      widths.push_back(w);
      total += w;
    }
    total += itemSpacing_ * double(n - 1);
    // Example: three 60-wide buttons with spacing 10 in a 320-wide bar give a total of 200, so
    // they start at x = 60, 130 and 200. A total wider than the bar gives a negative start.
    double x = (bb.width() - total) / 2;
    for (size_t i = 0; i < n; ++i) {
      buttons_[i]->setFrame({x, 0, widths[i], bb.height()});
      x += widths[i] + itemSpacing_;
    }
  } else {
    // Even layout divides the width equally; 4 items in 320 get 80 each.
    const double w = bb.width() / double(n);
    for (size_t i = 0; i < n; ++i) buttons_[i]->setFrame({w * double(i), 0, w, bb.height()});
  }
}

}  // namespace ui
