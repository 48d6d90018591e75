/*
 * A button built from a title label and an image view, with titles, colours, images and background
 * images kept per control state. Lookup falls back from the exact state to a single flag, then to
 * normal. refreshContent reapplies the current state after any change; layoutSubviews centres
 * image and title side by side in the inset content rect, and draw paints the background image.
 * Subviews are attached lazily, only once the button is owned by a shared_ptr.
 */
#include "ui/Button.h"

#include <algorithm>
#include <cmath>

#include "gfx/Canvas.h"

namespace ui {

namespace {
// How a disabled button shows an image it has no disabled version of.
constexpr double kDisabledImageAlpha = 0.5;
}  // namespace

Button::Button() {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(gfx::Font::systemFont(15));
  titleLabel_->setTextAlignment(gfx::TextAlignment::Center);
  titleLabel_->setTextColor(gfx::Color::white());
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  setOpaque(false);
}

Button::Button(const gfx::Rect& frame) : Button() { setFrame(frame); }

std::shared_ptr<Button> Button::create(ButtonType type) {
  auto b = std::make_shared<Button>();
  b->type_ = type;
  // System buttons get a blue title colour.
  if (type == ButtonType::System) b->setTitleColor(gfx::Color(0, 0.48, 1));
  b->ensureSubviews();
  return b;
}

void Button::ensureSubviews() {
  // weak_from_this is empty until a shared_ptr owns the button, as in the constructor. Adding
  // therefore waits for create, a move to a superview, an accessor or layout, and is done only
  // once.
  if (titleLabel_->superview() || !weak_from_this().lock()) return;
  addSubview(imageView_);
  addSubview(titleLabel_);
  refreshContent();
}

void Button::didMoveToSuperview() { ensureSubviews(); }

std::shared_ptr<Label> Button::titleLabel() {
  ensureSubviews();
  return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
  ensureSubviews();
  return imageView_;
}

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
  if (auto it = m.find(state); it != m.end()) return it->second;
  for (unsigned flag :
       {unsigned(ControlStateDisabled), unsigned(ControlStateSelected), unsigned(ControlStateHighlighted)}) {
    if (state & flag)
      if (auto it = m.find(flag); it != m.end()) return it->second;
  }
  if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(const std::string& title, unsigned state) {
  titles_[state] = title;
  refreshContent();
}
std::string Button::titleForState(unsigned state) const { return lookup(titles_, state).value_or(""); }

void Button::setTitleColor(const gfx::Color& color, unsigned state) {
  titleColors_[state] = color;
  refreshContent();
}
gfx::Color Button::titleColorForState(unsigned state) const {
  return lookup(titleColors_, state).value_or(gfx::Color::white());
}

void Button::setImage(const gfx::Image& image, unsigned state) {
  images_[state] = image;
  refreshContent();
}
gfx::Image Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(gfx::Image()); }

void Button::setBackgroundImage(const gfx::Image& image, unsigned state) {
  backgrounds_[state] = image;
  setNeedsDisplay();
}
gfx::Image Button::backgroundImageForState(unsigned state) const {
  return lookup(backgrounds_, state).value_or(gfx::Image());
}

void Button::setTitleFont(const gfx::Font& font) {
  titleLabel_->setFont(font);
  setNeedsLayout();
}

void Button::setContentEdgeInsets(const gfx::EdgeInsets& e) {
  contentInsets_ = e;
  setNeedsLayout();
}
void Button::setImageEdgeInsets(const gfx::EdgeInsets& e) {
  imageInsets_ = e;
  setNeedsLayout();
}
void Button::setTitleEdgeInsets(const gfx::EdgeInsets& e) {
  titleInsets_ = e;
  setNeedsLayout();
}

void Button::stateDidChange() { refreshContent(); }

void Button::refreshContent() {
  const unsigned s = state();
  titleLabel_->setText(titleForState(s));
  titleLabel_->setTextColor(titleColorForState(s));
  imageView_->setImage(imageForState(s));
  // A highlighted button without a highlighted image shows its image dimmed; so does a
  // disabled one without a disabled image.
  const bool dim = adjustsImage_ && isHighlighted() && images_.find(ControlStateHighlighted) == images_.end();
  const bool disabledDim = adjustsDisabled_ && !isEnabled() && images_.find(ControlStateDisabled) == images_.end();
  // The disabled dim of 0.5 takes precedence over the highlight dim of 0.6.
  imageView_->setAlpha(disabledDim ? kDisabledImageAlpha : (dim ? 0.6 : 1));
  setNeedsLayout();
  setNeedsDisplay();
}

gfx::Size Button::titleSize() const {
  if (titleLabel_->text().empty()) return {0, 0};
  return titleLabel_->sizeThatFits({0, 0});
}

gfx::Rect Button::contentRectForBounds(const gfx::Rect& b) const { return b.inset(contentInsets_); }

gfx::Rect Button::imageRectForContentRect(const gfx::Rect& c) const {
  const gfx::Image img = currentImage();
  // With no image, a zero-size rect at the centre.
  if (img.isEmpty()) return {c.midX(), c.midY(), 0, 0};
  const gfx::Size is = img.size();
  const gfx::Size ts = titleSize();
  const double total = is.width + ts.width;
  // Image and title are centred as one pair, image on the left. With content width 100, image 20
  // and title 40, the image starts 20 in and the title 40 in.
  const double x = c.x() + (c.width() - total) / 2;
  const double y = c.y() + (c.height() - is.height) / 2;
  // Insets move the image by half the difference of opposite sides; they do not resize it.
  return {x + (imageInsets_.left - imageInsets_.right) / 2, y + (imageInsets_.top - imageInsets_.bottom) / 2, is.width,
          is.height};
}

gfx::Rect Button::titleRectForContentRect(const gfx::Rect& c) const {
  gfx::Size ts = titleSize();
  if (ts.width <= 0) return {c.midX(), c.midY(), 0, 0};
  const gfx::Image img = currentImage();
  const double iw = img.isEmpty() ? 0 : img.size().width;
  // The title gets what the image leaves of the content width (its own insets widen it).
  const double room = c.width() - iw - titleInsets_.left - titleInsets_.right;
  // The title is clipped to the room left, never below zero.
  ts.width = std::max(0.0, std::min(ts.width, room));
  ts.height = std::min(ts.height, std::max(0.0, c.height() - titleInsets_.top - titleInsets_.bottom));
  const double total = iw + ts.width;
  const double x = c.x() + (c.width() - total) / 2 + iw;
  const double y = c.y() + (c.height() - ts.height) / 2;
  return {x + (titleInsets_.left - titleInsets_.right) / 2, y + (titleInsets_.top - titleInsets_.bottom) / 2, ts.width,
          ts.height};
}

void Button::layoutSubviews() {
  ensureSubviews();
  const gfx::Rect content = contentRectForBounds(bounds());
  imageView_->setFrame(imageRectForContentRect(content));
  titleLabel_->setFrame(titleRectForContentRect(content));
}

gfx::Size Button::sizeThatFits(gfx::Size) const {
  const gfx::Image img = currentImage();
  const gfx::Size is = img.isEmpty() ? gfx::Size{0, 0} : img.size();
  const gfx::Size ts = titleSize();
  // Content insets are counted but the image and title insets are not; a background image sets a
  // minimum size.
  double w = is.width + ts.width + contentInsets_.left + contentInsets_.right;
  double h = std::max(is.height, ts.height) + contentInsets_.top + contentInsets_.bottom;
  const gfx::Image bg = currentBackgroundImage();
  if (!bg.isEmpty()) {
    w = std::max(w, bg.size().width);
    h = std::max(h, bg.size().height);
  }
  return {std::ceil(w), std::ceil(h)};
}

void Button::setAdjustsImageWhenDisabled(bool on) {
  adjustsDisabled_ = on;
  refreshContent();
}

void Button::draw(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Image bg = currentBackgroundImage();
  if (bg.isEmpty()) return;
  // The background is dimmed only when no disabled background was given.
  const bool dim = adjustsDisabled_ && !isEnabled() && backgrounds_.find(ControlStateDisabled) == backgrounds_.end();
  // save and restore keep the alpha change local to this draw.
  canvas.save();
  if (dim) canvas.setAlpha(canvas.alpha() * kDisabledImageAlpha);
  canvas.drawImage(bg, bounds());
  canvas.restore();
}

}  // namespace ui
