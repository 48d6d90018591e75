#pragma once
// The pull-up area below a table's content: "Pull up to load more", "Release to load more"
// once the bottom edge is dragged more than 65 points past the content, "Loading..." after
// the release (the delegate is told with position 1), and "already load all" once the
// screen reports that no page is left. The screen forwards its scroll events and reports
// finished loads. Main thread only.
#include <memory>
#include <string>

#include "Utilites/Widgets/RefreshTableEdgeView.h"

class RefreshTableFooterView : public RefreshTableEdgeView {
 public:
  static constexpr long AllLoaded = 3;

  // The arrow shows the named image; both labels use `textColor`. State Normal.
  static std::shared_ptr<RefreshTableFooterView> create(const gfx::Rect& frame, const std::string& arrowImageName,
                                                        const gfx::Color& textColor);
  // The arrow "blueArrow.png" and the text colour (87, 108, 137).
  static std::shared_ptr<RefreshTableFooterView> create(const gfx::Rect& frame);

  void setState(long state);

  void refreshScrollViewDidScroll(ui::ScrollView& scrollView);
  void refreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
  // Insets back to zero in 0.3 s, then state Normal.
  void refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);
  // The same, then state AllLoaded when `hasMore` is false.
  void refreshScrollViewDataSourceDidFinishedLoadingHasMore(ui::ScrollView& scrollView, bool hasMore);

  using RefreshTableEdgeView::RefreshTableEdgeView;
};
