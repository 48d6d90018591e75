#include "Utilites/Widgets/RefreshTableFooterView.h"

#include <cmath>
#include <ctime>

#include "Utilites/UIImageEx.h"
#include "base/Bundle.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "ui/Animation.h"

namespace {

void styleLabel(ui::Label& label, const gfx::Color& color) {
  label.setTextColor(color);
  label.setShadowColor(gfx::Color(1, 1, 1, 0.9));
  label.setShadowOffset({0, 1});
  label.setBackgroundColor(gfx::Color::clear());
  label.setTextAlignment(gfx::TextAlignment::Center);
  label.setAutoresizingMask(ui::AutoresizingFlexibleWidth);
}

// Turns the arrow in a layer transaction of 0.18 s (0 s: at once).
void turnArrow(ui::ImageView& arrow, double angle, double duration) {
  ui::Transaction::begin();
  if (duration > 0) {
    ui::Transaction::setAnimationDuration(duration);
  } else {
    ui::Transaction::setDisableActions(true);
  }
  arrow.layer().setAffineTransform(angle == 0 ? gfx::AffineTransform::identity() : gfx::AffineTransform::rotation(angle));
  ui::Transaction::commit();
}

}  // namespace

std::shared_ptr<RefreshTableFooterView> RefreshTableFooterView::create(const gfx::Rect& frame,
                                                                       const std::string& arrowImageName,
                                                                       const gfx::Color& textColor) {
  auto footer = std::make_shared<RefreshTableFooterView>(frame);
  footer->build(arrowImageName, textColor);
  return footer;
}

std::shared_ptr<RefreshTableFooterView> RefreshTableFooterView::create(const gfx::Rect& frame) {
  return create(frame, "blueArrow.png", gfx::Color::fromRGBA8(87, 108, 137));
}

void RefreshTableFooterView::build(const std::string& arrowImageName, const gfx::Color& textColor) {
  setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  setBackgroundColor(gfx::Color::fromRGBA8(226, 231, 237));
  const double w = bounds().width();

  lastUpdatedLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 40, w, 20));
  lastUpdatedLabel_->setFont(gfx::Font::systemFont(12));
  styleLabel(*lastUpdatedLabel_, textColor);
  addSubview(lastUpdatedLabel_);

  statusLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 20, w, 20));
  statusLabel_->setFont(gfx::Font::boldSystemFont(13));
  styleLabel(*statusLabel_, textColor);
  addSubview(statusLabel_);

  arrowImage_ = std::make_shared<ui::ImageView>(gfx::Rect(25, 20, 30, 55));
  arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrowImage_->setImage(UIImageEx::imageNamed(arrowImageName));
  addSubview(arrowImage_);

  activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  activityView_->setFrame({25, 20, 20, 20});
  addSubview(activityView_);

  setState(Normal);
}

std::string RefreshTableFooterView::lastUpdatedLine(double secondsSince1970) {
  const std::time_t t = static_cast<std::time_t>(std::floor(secondsSince1970));
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[32];
  std::strftime(date, sizeof date, "%m/%d/%Y %I:%M ", &tm);
  std::string formatted = std::string(date) + (tm.tm_hour < 12 ? "AM" : "PM");
  std::string line = base::Bundle::localizedString("Last Updated on:%@");
  if (auto at = line.find("%@"); at != std::string::npos) line.replace(at, 2, formatted);
  return line;
}

void RefreshTableFooterView::refreshLastUpdatedDate() {
  auto d = delegate();
  std::optional<double> date = d ? d->refreshTableDataSourceLastUpdated(*this) : std::nullopt;
  if (!date) {
    lastUpdatedLabel_->setText({});
    return;
  }
  lastUpdatedLabel_->setText(lastUpdatedLine(*date));
  auto& defaults = base::UserDefaults::standard();
  defaults.setString(kLastUpdatedKey, lastUpdatedLabel_->text());
  defaults.synchronize();
}

void RefreshTableFooterView::setState(long state) {
  switch (state) {
    case Pulling:
      statusLabel_->setText(base::Bundle::localizedString("Release to load more"));
      turnArrow(*arrowImage_, 0, 0.18);
      break;
    case Normal:
      if (state_ == Pulling) turnArrow(*arrowImage_, 0, 0.18);
      statusLabel_->setText(base::Bundle::localizedString("Pull up to load more"));
      activityView_->stopAnimating();
      arrowImage_->setHidden(false);
      turnArrow(*arrowImage_, M_PI, 0);
      refreshLastUpdatedDate();
      break;
    case Loading:
      statusLabel_->setText(base::Bundle::localizedString("Loading..."));
      activityView_->startAnimating();
      arrowImage_->setHidden(true);
      break;
    case AllLoaded:
      statusLabel_->setText(base::Bundle::localizedString("already load all"));
      activityView_->stopAnimating();
      arrowImage_->setHidden(true);
      refreshLastUpdatedDate();
      break;
    default:
      break;
  }
  state_ = state;
}

bool RefreshTableFooterView::isLoading() {
  auto d = delegate();
  return d && d->refreshTableDataSourceIsLoading(*this);
}

void RefreshTableFooterView::refreshScrollViewDidScroll(ui::ScrollView& scrollView) {
  const double bottom = scrollView.contentOffset().y + scrollView.frame().height();
  const double limit = scrollView.contentSize().height + kTriggerDistance;
  if (state_ == Loading) {
    scrollView.setContentInset({0, 0, kTriggerDistance, 0});
    return;
  }
  if (!scrollView.isDragging()) return;
  const bool loading = isLoading();
  if (state_ == Pulling && bottom < limit && scrollView.contentOffset().y > 0 && !loading) {
    setState(Normal);
  } else if (state_ == Normal && bottom > limit && !loading) {
    setState(Pulling);
  }
  if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void RefreshTableFooterView::refreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
  const bool loading = isLoading();
  const double bottom = scrollView.contentOffset().y + scrollView.frame().height();
  const double limit = scrollView.contentSize().height + kTriggerDistance;
  if (state_ == AllLoaded || bottom <= limit || loading) return;
  if (auto d = delegate()) d->refreshTableDidTriggerRefresh(1);
  setState(Loading);
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.2, [sv] { sv->setContentInset({0, 0, kTriggerDistance, 0}); });
}

void RefreshTableFooterView::refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.3, [sv] { sv->setContentInset({}); });
  setState(Normal);
}

void RefreshTableFooterView::refreshScrollViewDataSourceDidFinishedLoadingHasMore(ui::ScrollView& scrollView,
                                                                                  bool hasMore) {
  refreshScrollViewDataSourceDidFinishedLoading(scrollView);
  if (!hasMore) setState(AllLoaded);
}
