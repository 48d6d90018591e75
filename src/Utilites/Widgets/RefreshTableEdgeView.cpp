/*
 * Builds the parts both pull areas share and the helpers their state machines call. buildParts
 * places the two labels, the arrow and the spinner from a Layout each subclass fills, so the
 * header pins them to its bottom edge and the footer keeps them at fixed top offsets. The delegate
 * is held weakly; each query locks it, and a missing delegate counts as not loading and as having
 * no date. Each refresh that has a date also writes the line to user defaults under
 * kLastUpdatedKey.
 */
#include "Utilites/Widgets/RefreshTableEdgeView.h"

#include <cmath>
#include <ctime>

#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "base/Dates.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "ui/Animation.h"

namespace {

// Both labels get a near-white shadow one point below, centred text and a flexible width; `mask`
// adds the layout's vertical resizing.
std::shared_ptr<ui::Label> makeEdgeLabel(const gfx::Rect& frame, const gfx::Font& font, const gfx::Color& color,
                                         unsigned mask) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(font);
  label->setTextColor(color);
  label->setShadowColor(gfx::Color(1, 1, 1, 0.9));
  label->setShadowOffset({0, 1});
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | mask);
  return label;
}

}  // namespace

void RefreshTableEdgeView::buildParts(const Layout& layout, const std::string& arrowImageName,
                                      const gfx::Color& textColor) {
  setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  setBackgroundColor(gfx::Color::fromRGBA8(226, 231, 237));

  lastUpdatedLabel_ = makeEdgeLabel(layout.lastUpdated, gfx::Font::systemFont(12), textColor, layout.labelMask);
  addSubview(lastUpdatedLabel_);
  statusLabel_ = makeEdgeLabel(layout.status, gfx::Font::boldSystemFont(13), textColor, layout.labelMask);
  addSubview(statusLabel_);

  arrowImage_ = std::make_shared<ui::ImageView>(layout.arrow);
  arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrowImage_->setImage(UIImageEx::imageNamed(arrowImageName));
  arrowImage_->setAutoresizingMask(layout.partMask);
  addSubview(arrowImage_);

  activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  activityView_->setFrame(layout.activity);
  activityView_->setAutoresizingMask(layout.partMask);
  addSubview(activityView_);
}

std::string RefreshTableEdgeView::lastUpdatedLine(double secondsSince1970) {
  // Only whole seconds are shown: floor drops the fraction before formatting.
  const std::string formatted = base::formatDate(std::floor(secondsSince1970), "MM/dd/yyyy hh:mm a");
  std::string line = base::Bundle::localizedString("Last Updated on:%@");
  // Only the first %@ of the looked-up pattern is replaced; without one the line is the pattern
  // unchanged.
  if (auto at = line.find("%@"); at != std::string::npos) line.replace(at, 2, formatted);
  return line;
}

void RefreshTableEdgeView::refreshLastUpdatedDate() {
  auto d = delegate();
  // No delegate is treated the same as no date: the line is emptied.
  std::optional<double> date = d ? d->refreshTableDataSourceLastUpdated(*this) : std::nullopt;
  if (!date) {
    lastUpdatedLabel_->setText({});
    return;
  }
  lastUpdatedLabel_->setText(lastUpdatedLine(*date));
  auto& defaults = base::UserDefaults::standard();
  // The stored value is the label's text, that is the formatted line.
  defaults.setString(kLastUpdatedKey, lastUpdatedLabel_->text());
  defaults.synchronize();
}

void RefreshTableEdgeView::turnArrow(double angle, double duration) {
  ui::Transaction::begin();
  // A positive duration animates the turn; zero disables the layer's implicit actions so the arrow
  // jumps to the angle.
  if (duration > 0) {
    ui::Transaction::setAnimationDuration(duration);
  } else {
    ui::Transaction::setDisableActions(true);
  }
  // Angle 0 sets the exact identity, so a turned-back arrow carries no leftover rotation.
  arrowImage_->layer().setAffineTransform(angle == 0 ? gfx::AffineTransform::identity()
                                                     : gfx::AffineTransform::rotation(angle));
  ui::Transaction::commit();
}

bool RefreshTableEdgeView::isLoading() {
  auto d = delegate();
  // False without a delegate, so pulling still works then.
  return d && d->refreshTableDataSourceIsLoading(*this);
}

void RefreshTableEdgeView::resetInsetsAnimated(ui::ScrollView& scrollView) {
  // Captured as a raw pointer: the scroll view must outlive the 0.3 s animation.
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.3, [sv] { sv->setContentInset({}); });
}
