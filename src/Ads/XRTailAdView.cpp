/*
 * Shows one house ad as an icon, a title and a description, laid out from the view's bounds, with
 * the icon as a square that fills the height less 10-point margins. The subviews are built in the
 * constructor but only added on the first content or layout call. A tap is passed to the weakly
 * held delegate along with the current app.
 */
#include "Ads/XRTailAdView.h"

#include <algorithm>

#include "Ads/AdvertiseAppCell.h"
#include "Ads/Records/VQAdvertiseApp.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Utilites/UIColorEx.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

XRTailAdView::XRTailAdView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::black().withAlpha(0.1));
  layer().setCornerRadius(4);
  icon_ = std::make_shared<ui::ImageView>();
  icon_->setContentMode(ui::ContentMode::ScaleAspectFit);
  icon_->setBackgroundColor(gfx::Color::clear());
  title_ = std::make_shared<ui::Label>(gfx::Rect());
  title_->setFont(gfx::Font::systemFont(18));
  title_->setTextColor(gfx::Color::black());
  title_->setAdjustsFontSizeToFitWidth(true);
  desc_ = std::make_shared<ui::Label>(gfx::Rect());
  desc_->setFont(gfx::Font::systemFont(12));
  desc_->setNumberOfLines(0);
  desc_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
  // The loader is bound to the icon view and fills it for each app it is given.
  loader_ = std::make_shared<AdvertiseIconLoader>(icon_);
}

// The parts join the strip once it is shared (the reading page makes it with make_shared).
void XRTailAdView::addParts() {
  // If the icon is already attached, all three parts were added together.
  if (icon_->superview()) return;
  addSubview(icon_);
  addSubview(title_);
  addSubview(desc_);
}

void XRTailAdView::reuqestLayoutWithApp(const std::shared_ptr<VQAdvertiseApp>& app) {
  addParts();
  app_ = app;
  // A null app is stored, but the old text and icon stay.
  if (!app) return;
  // When the title label is disabled, the name gets a suffix, as for an ad already rewarded.
  title_->setText(getEnable() ? app->name() : app->name() + " (已奖励)");
  desc_->setText(app->extInfo1().value_or(""));
  const auto color =
      UIColorEx::colorWithHexString(ReadConfigManager::sharManager().getFontColor()).value_or(gfx::Color::black());
  title_->setTextColor(color);
  desc_->setTextColor(color);
  loader_->load(*app);
  setNeedsLayout();
}

void XRTailAdView::doClick() {
  if (auto delegate = delegate_.lock()) delegate->tailAdViewClickApp(*this, app_);
}

bool XRTailAdView::getEnable() const { return title_->isEnabled(); }

void XRTailAdView::layoutSubviews() {
  addParts();
  const auto b = bounds();
  // For a 74-high strip, the icon is 54 square at (10, 10), text starts at x 74, the title is 30
  // high, and the description starts at y 44 and is 26 high.
  const double side = std::max(0.0, b.height() - 20);
  icon_->setFrame({10, 10, side, side});
  const double x = icon_->frame().maxX() + 10;
  const double w = std::max(0.0, b.width() - x - 10);
  title_->setFrame({x, 10, w, 30});
  desc_->setFrame({x, title_->frame().maxY() + 4, w, std::max(0.0, b.height() - title_->frame().maxY() - 8)});
}
