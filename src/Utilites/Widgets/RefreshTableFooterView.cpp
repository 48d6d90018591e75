/*
 * Runs the pull-up state machine below a table's content. On each drag the screen's forwarded
 * scroll compares the visible bottom (offset plus frame height) with the content height plus 65
 * and moves between Normal and Pulling. A release past that limit tells the delegate position 1,
 * enters Loading and animates a 65-point bottom inset so the footer stays in view. The
 * finished-loading calls drop the inset and return to Normal, or to AllLoaded, which blocks every
 * trigger until another state is set.
 */
#include "Utilites/Widgets/RefreshTableFooterView.h"

#include <cmath>

#include "base/Bundle.h"
#include "ui/Animation.h"

std::shared_ptr<RefreshTableFooterView> RefreshTableFooterView::create(const gfx::Rect& frame,
                                                                       const std::string& arrowImageName,
                                                                       const gfx::Color& textColor) {
  auto footer = std::make_shared<RefreshTableFooterView>(frame);
  const double w = frame.width();
  // Labels span the full width, the status above the last-updated line; arrow and spinner sit 25
  // points from the left and keep their top offsets.
  footer->buildParts({.lastUpdated = {0, 40, w, 20},
                      .status = {0, 20, w, 20},
                      .arrow = {25, 20, 30, 55},
                      .activity = {25, 20, 20, 20}},
                     arrowImageName, textColor);
  footer->setState(Normal);
  return footer;
}

std::shared_ptr<RefreshTableFooterView> RefreshTableFooterView::create(const gfx::Rect& frame) {
  return create(frame, "blueArrow.png", gfx::Color::fromRGBA8(87, 108, 137));
}

void RefreshTableFooterView::setState(long state) {
  switch (state) {
    case Pulling:
      statusLabel_->setText(base::Bundle::localizedString("Release to load more"));
      // Pulling sets the arrow to 0 and Normal sets it to π, so the arrow flips as the bottom
      // passes the limit.
      turnArrow(0, 0.18);
      break;
    case Normal:
      if (state_ == Pulling) turnArrow(0, 0.18);
      statusLabel_->setText(base::Bundle::localizedString("Pull up to load more"));
      activityView_->stopAnimating();
      arrowImage_->setHidden(false);
      turnArrow(M_PI, 0);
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
  // state_ is written last so the Normal case can still see the previous state.
  state_ = state;
}

void RefreshTableFooterView::refreshScrollViewDidScroll(ui::ScrollView& scrollView) {
  // Example: offset 500, frame 400, content 900 give bottom 900 and limit 965; the offset must
  // pass 565 to reach Pulling.
  const double bottom = scrollView.contentOffset().y + scrollView.frame().height();
  const double limit = scrollView.contentSize().height + kTriggerDistance;
  if (state_ == Loading) {
    // While loading, each scroll reapplies the 65-point bottom inset so the footer stays below the
    // content in view.
    scrollView.setContentInset({0, 0, kTriggerDistance, 0});
    return;
  }
  // Only a finger drag changes state; scrolling after the release is ignored here.
  if (!scrollView.isDragging()) return;
  const bool loading = isLoading();
  // Returning to Normal also needs a positive offset.
  if (state_ == Pulling && bottom < limit && scrollView.contentOffset().y > 0 && !loading) {
    setState(Normal);
  } else if (state_ == Normal && bottom > limit && !loading) {
    setState(Pulling);
  }
  // Any non-zero top inset resets all four insets to zero.
  if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void RefreshTableFooterView::refreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
  const bool loading = isLoading();
  const double bottom = scrollView.contentOffset().y + scrollView.frame().height();
  const double limit = scrollView.contentSize().height + kTriggerDistance;
  // AllLoaded, a bottom not beyond the limit (exactly 965 in the example above does not count), or
  // a screen still loading: no trigger.
  if (state_ == AllLoaded || bottom <= limit || loading) return;
  // The delegate hears position 1 before the state changes; a vanished delegate is skipped and
  // loading still begins.
  if (auto d = delegate()) d->refreshTableDidTriggerRefresh(1);
  setState(Loading);
  ui::ScrollView* sv = &scrollView;
  ui::View::animate(0.2, [sv] { sv->setContentInset({0, 0, kTriggerDistance, 0}); });
}

void RefreshTableFooterView::refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
  resetInsetsAnimated(scrollView);
  setState(Normal);
}

void RefreshTableFooterView::refreshScrollViewDataSourceDidFinishedLoadingHasMore(ui::ScrollView& scrollView,
                                                                                  bool hasMore) {
  // The inset reset and Normal come first; AllLoaded then replaces Normal and refreshes the
  // last-updated line again.
  refreshScrollViewDataSourceDidFinishedLoading(scrollView);
  if (!hasMore) setState(AllLoaded);
}
