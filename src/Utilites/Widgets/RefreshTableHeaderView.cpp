/*
 * Runs the pull-down state machine above a table's content, driven by the scroll events the screen
 * forwards. The offset's y grows negative as the content is pulled down; during a drag, beyond -65
 * Normal becomes Pulling. A release at -65 or beyond tells the delegate position 0, enters Loading
 * and animates a 60-point top inset so the header stays in view. While loading, each scroll keeps
 * the inset at the pulled distance, capped at 60; the finished-loading call clears it and returns
 * to Normal.
 */
#include "Utilites/Widgets/RefreshTableHeaderView.h"

#include <algorithm>
#include <cmath>

#include "base/Bundle.h"
#include "ui/Animation.h"

std::shared_ptr<RefreshTableHeaderView> RefreshTableHeaderView::create(const gfx::Rect& frame) {
  auto header = std::make_shared<RefreshTableHeaderView>(frame);
  const double w = frame.width(), h = frame.height();
  // Everything keeps to the bottom edge, next to the content.
  header->buildParts({.lastUpdated = {0, h - 30, w, 20},
                      .status = {0, h - 48, w, 20},
                      .arrow = {25, h - 65, 30, 55},
                      .activity = {25, h - 38, 20, 20},
                      .labelMask = ui::AutoresizingFlexibleTopMargin,
                      .partMask = ui::AutoresizingFlexibleTopMargin},
                     "blueArrow.png", gfx::Color::fromRGBA8(87, 108, 137));
  // Normal fills the status text, shows the arrow and loads any last-updated date.
  header->setState(Normal);
  return header;
}

void RefreshTableHeaderView::setState(long state) {
  switch (state) {
    case Pulling:
      statusLabel_->setText(base::Bundle::localizedString("Release to refresh"));
      // Pulling turns the arrow half a turn in 0.18 s; Normal sets it back to 0.
      turnArrow(M_PI, 0.18);
      break;
    case Normal:
      if (state_ == Pulling) turnArrow(0, 0.18);
      statusLabel_->setText(base::Bundle::localizedString("Pull down to refresh"));
      activityView_->stopAnimating();
      arrowImage_->setHidden(false);
      turnArrow(0, 0);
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
  // Written last so the Normal case can still see the previous state.
  state_ = state;
}

void RefreshTableHeaderView::refreshScrollViewDidScroll(ui::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  if (state_ == Loading) {
    // Example: offset -30 keeps a 30-point inset, -80 keeps 60, and any positive offset keeps 0.
    const double top = std::min(std::max(-y, 0.0), kLoadingInset);
    scrollView.setContentInset({top, 0, 0, 0});
    return;
  }
  if (!scrollView.isDragging()) return;
  const bool loading = isLoading();
  // Both bounds are strict: at exactly -65 neither transition happens.
  if (state_ == Pulling && y > -kTriggerDistance && y < 0 && !loading) {
    setState(Normal);
  } else if (state_ == Normal && y < -kTriggerDistance && !loading) {
    setState(Pulling);
  }
  // Any non-zero top inset resets all insets to zero outside loading.
  if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void RefreshTableHeaderView::refreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
  const bool loading = isLoading();
  // An offset above -65 does not trigger; -65 itself does.
  if (scrollView.contentOffset().y > -kTriggerDistance || loading) return;
  if (auto d = delegate()) d->refreshTableDidTriggerRefresh(0);
  setState(Loading);
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.2, [sv] { sv->setContentInset({kLoadingInset, 0, 0, 0}); });
}

void RefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
  // The inset is cleared before the state returns to Normal.
  resetInsetsAnimated(scrollView);
  setState(Normal);
}
