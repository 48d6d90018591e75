#pragma once
// The pull-down area above a table's content: "Pull down to refresh", "Release to refresh"
// once the content is pulled down 65 points or more, "Loading..." after the release (the
// delegate is told with position 0), keeping the top inset at the pulled distance (at most
// 60 points) until the screen reports the reload finished. Its labels sit at its bottom
// edge, so the table places it just above the content. Main thread only.
#include <memory>

#include "Utilites/Widgets/RefreshTableEdgeView.h"

class RefreshTableHeaderView : public RefreshTableEdgeView {
 public:
  static constexpr double kLoadingInset = 60;

  static std::shared_ptr<RefreshTableHeaderView> create(const gfx::Rect& frame);

  void setState(long state);

  void refreshScrollViewDidScroll(ui::ScrollView& scrollView);
  void refreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
  // The top inset back to zero in 0.3 s, then state Normal.
  void refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);

  using RefreshTableEdgeView::RefreshTableEdgeView;
};
