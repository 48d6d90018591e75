#include "Utilites/Widgets/RefreshTableHeaderView.h"

#include <algorithm>
#include <cmath>

#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/RefreshTableFooterView.h"
#include "base/Bundle.h"
#include "base/UserDefaults.h"
#include "gfx/Font.h"
#include "ui/Animation.h"

namespace {

std::shared_ptr<ui::Label> makeLabel(const gfx::Rect& frame, const gfx::Font& font) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setFont(font);
  label->setTextColor(gfx::Color::fromRGBA8(87, 108, 137));
  label->setShadowColor(gfx::Color(1, 1, 1, 0.9));
  label->setShadowOffset({0, 1});
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
  return label;
}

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

std::shared_ptr<RefreshTableHeaderView> RefreshTableHeaderView::create(const gfx::Rect& frame) {
  auto header = std::make_shared<RefreshTableHeaderView>(frame);
  header->build();
  return header;
}

void RefreshTableHeaderView::build() {
  setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  setBackgroundColor(gfx::Color::fromRGBA8(226, 231, 237));
  const double w = bounds().width(), h = bounds().height();

  lastUpdatedLabel_ = makeLabel({0, h - 30, w, 20}, gfx::Font::systemFont(12));
  addSubview(lastUpdatedLabel_);
  statusLabel_ = makeLabel({0, h - 48, w, 20}, gfx::Font::boldSystemFont(13));
  addSubview(statusLabel_);

  arrowImage_ = std::make_shared<ui::ImageView>(gfx::Rect(25, h - 65, 30, 55));
  arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
  arrowImage_->setImage(UIImageEx::imageNamed("blueArrow.png"));
  arrowImage_->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin);
  addSubview(arrowImage_);

  activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  activityView_->setFrame({25, h - 38, 20, 20});
  activityView_->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin);
  addSubview(activityView_);

  setState(Normal);
}

void RefreshTableHeaderView::refreshLastUpdatedDate() {
  auto d = delegate();
  std::optional<double> date = d ? d->refreshTableDataSourceLastUpdated(*this) : std::nullopt;
  if (!date) {
    lastUpdatedLabel_->setText({});
    return;
  }
  lastUpdatedLabel_->setText(RefreshTableFooterView::lastUpdatedLine(*date));
  auto& defaults = base::UserDefaults::standard();
  defaults.setString(RefreshTableFooterView::kLastUpdatedKey, lastUpdatedLabel_->text());
  defaults.synchronize();
}

void RefreshTableHeaderView::setState(long state) {
  switch (state) {
    case Pulling:
      statusLabel_->setText(base::Bundle::localizedString("Release to refresh"));
      turnArrow(*arrowImage_, M_PI, 0.18);
      break;
    case Normal:
      if (state_ == Pulling) turnArrow(*arrowImage_, 0, 0.18);
      statusLabel_->setText(base::Bundle::localizedString("Pull down to refresh"));
      activityView_->stopAnimating();
      arrowImage_->setHidden(false);
      turnArrow(*arrowImage_, 0, 0);
      refreshLastUpdatedDate();
      break;
    case Loading:
      statusLabel_->setText(base::Bundle::localizedString("Loading..."));
      activityView_->startAnimating();
      arrowImage_->setHidden(true);
      break;
    default:
      break;
  }
  state_ = state;
}

bool RefreshTableHeaderView::isLoading() {
  auto d = delegate();
  return d && d->refreshTableDataSourceIsLoading(*this);
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ui::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  if (state_ == Loading) {
    const double top = std::min(std::max(-y, 0.0), kLoadingInset);
    scrollView.setContentInset({top, 0, 0, 0});
    return;
  }
  if (!scrollView.isDragging()) return;
  const bool loading = isLoading();
  if (state_ == Pulling && y > -kTriggerDistance && y < 0 && !loading) {
    setState(Normal);
  } else if (state_ == Normal && y < -kTriggerDistance && !loading) {
    setState(Pulling);
  }
  if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
  const bool loading = isLoading();
  if (scrollView.contentOffset().y > -kTriggerDistance || loading) return;
  if (auto d = delegate()) d->refreshTableDidTriggerRefresh(0);
  setState(Loading);
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.2, [sv] { sv->setContentInset({kLoadingInset, 0, 0, 0}); });
}

void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.3, [sv] { sv->setContentInset({}); });
  setState(Normal);
}
