/*
 * Builds, lays out and fades the progress panel. The panel, indicator and label are created lazily
 * by buildSubviews, which show calls, so setters used earlier only store their values and
 * layoutSubviews applies them once the panel exists. Each layout pass sizes the panel around the
 * visible top view (indicator or custom view) and the text, then centres it in the covered area.
 * Every show, hide and hideAfterDelay first cancels this view's pending run-loop performs, so only
 * the latest delayed hide can still fire.
 */
#include "Utilites/Widgets/ProgressHudView.h"

#include <algorithm>
#include <cmath>

#include "base/RunLoop.h"
#include "gfx/Font.h"

// Starts clear and fully transparent, so nothing appears until show; the flexible masks keep it
// covering its superview as that resizes.
ProgressHudView::ProgressHudView(const gfx::Rect& frame) : View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
  setAlpha(0);
  setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
}

// Pending delayed hides are registered with this view as their target, so they are dropped before
// it goes away.
ProgressHudView::~ProgressHudView() { base::RunLoop::main().cancelPerforms(this); }

void ProgressHudView::buildSubviews() {
  // Every show calls this, so the guard builds the panel only once.
  if (panel_) return;
  panel_ = std::make_shared<ui::View>();
  panel_->setBackgroundColor(color_);
  panel_->layer().setCornerRadius(10);
  addSubview(panel_);
  indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
  // Layout reads this 37 by 37 frame back as the top view's size; it never changes it.
  indicator_->setFrame({0, 0, 37, 37});
  indicator_->startAnimating();
  panel_->addSubview(indicator_);
  label_ = std::make_shared<ui::Label>();
  label_->setFont(gfx::Font::boldSystemFont(16));
  label_->setTextColor(gfx::Color::white());
  label_->setBackgroundColor(gfx::Color::clear());
  label_->setTextAlignment(gfx::TextAlignment::Center);
  label_->setOpaque(false);
  panel_->addSubview(label_);
  setNeedsLayout();
}

void ProgressHudView::setLabelText(const std::string& text) {
  labelText_ = text;
  // Before the panel exists only labelText_ is kept; layoutSubviews copies it into the label on
  // each pass.
  if (label_) label_->setText(text);
  setNeedsLayout();
}

void ProgressHudView::setMode(Mode mode) {
  mode_ = mode;
  setNeedsLayout();
}

void ProgressHudView::setCustomView(std::shared_ptr<ui::View> view) {
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  // The new view joins the panel only when the panel already exists.
  if (customView_ && panel_) panel_->addSubview(customView_);
  setNeedsLayout();
}

void ProgressHudView::setDimBackground(bool on) {
  dim_ = on;
  // Dimming tints the whole covered area; the panel keeps its own color_.
  setBackgroundColor(on ? gfx::Color(0, 0, 0, 0.5) : gfx::Color::clear());
}

void ProgressHudView::setMargin(double margin) {
  margin_ = margin;
  setNeedsLayout();
}

void ProgressHudView::setColor(const gfx::Color& color) {
  color_ = color;
  if (panel_) panel_->setBackgroundColor(color);
}

void ProgressHudView::layoutSubviews() {
  if (!panel_) return;
  const gfx::Rect b = bounds();
  std::shared_ptr<ui::View> top;
  indicator_->setHidden(mode_ != Mode::Indeterminate);
  if (customView_) customView_->setHidden(mode_ != Mode::CustomView);
  if (mode_ == Mode::Indeterminate) top = indicator_;
  if (mode_ == Mode::CustomView) top = customView_;

  label_->setText(labelText_);
  // Text may use the covered width less two margins on each side: 320 wide with margin 20 leaves
  // 240.
  const double maxWidth = std::max(0.0, b.width() - 4 * margin_);
  gfx::Size textSize = labelText_.empty() ? gfx::Size() : label_->sizeThatFits({maxWidth, 0});
  textSize.width = std::min(textSize.width, maxWidth);
  const gfx::Size topSize = top ? top->bounds().size : gfx::Size();
  const double gap = (top && !labelText_.empty()) ? 4 : 0;
  // Example, indicator with 100 by 20 text and margin 20: w = max(37, 100) + 40 = 140, h = 37 + 4
  // + 20 + 40 = 101, and the square rule keeps w at 140.
  double w = std::max(topSize.width, textSize.width) + 2 * margin_;
  double h = topSize.height + gap + textSize.height + 2 * margin_;
  // A busy panel is at least as wide as it is high.
  if (top) w = std::max(w, h);
  // Centred and rounded to whole points: in a 320 by 480 area that panel lands at x 90, y
  // round(189.5) = 190.
  panel_->setFrame({std::round((b.width() - w) / 2), std::round((b.height() - h) / 2), w, h});
  // Contents stack downward from the inner margin, each centred horizontally in the panel.
  double y = margin_;
  if (top) {
    top->setFrame({std::round((w - topSize.width) / 2), y, topSize.width, topSize.height});
    y += topSize.height + gap;
  }
  // An empty text hides the label; its frame is then zero-sized.
  label_->setHidden(labelText_.empty());
  label_->setFrame({std::round((w - textSize.width) / 2), y, textSize.width, textSize.height});
}

void ProgressHudView::show(bool animated) {
  // Cancelling first keeps an earlier hideAfterDelay from hiding this show.
  base::RunLoop::main().cancelPerforms(this);
  buildSubviews();
  showing_ = true;
  // Laid out before the fade, so the panel fades in already in place.
  layoutIfNeeded();
  if (!animated) {
    setAlpha(1);
    return;
  }
  ui::AnimationOptions options;
  options.allowUserInteraction = true;  // the panel takes touches while it fades in
  ui::View::animate(kFadeDuration, 0, options, [this] { setAlpha(1); });
}

void ProgressHudView::hide(bool animated) {
  base::RunLoop::main().cancelPerforms(this);
  // showing_ drops at once, even while the fade is still running.
  showing_ = false;
  if (!animated) {
    setAlpha(0);
    return;
  }
  ui::AnimationOptions options;
  options.allowUserInteraction = true;
  ui::View::animate(kFadeDuration, 0, options, [this] { setAlpha(0); });
}

void ProgressHudView::hideAfterDelay(bool animated, double delay) {
  // Held weakly so a pending hide does not keep the view alive; a view already gone is skipped.
  std::weak_ptr<View> weak = shared();
  base::RunLoop::main().cancelPerforms(this);
  base::RunLoop::main().performAfter(this, delay, [weak, animated] {
    if (auto v = weak.lock()) std::static_pointer_cast<ProgressHudView>(v)->hide(animated);
  });
}
