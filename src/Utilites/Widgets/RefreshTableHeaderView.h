#pragma once
// The pull-down area above a table's content: "Pull down to refresh", "Release to refresh"
// once the content is pulled down 65 points or more, "Loading..." after the release (the
// delegate is told with position 0), keeping the top inset at the pulled distance (at most
// 60 points) until the screen reports the reload finished. Its labels sit at its bottom
// edge, so the table places it just above the content. Main thread only.
#include <memory>

#include "Utilites/Widgets/RefreshTableDelegate.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class RefreshTableHeaderView : public ui::View {
 public:
  enum State : long { Pulling = 0, Normal = 1, Loading = 2 };
  static constexpr double kTriggerDistance = 65;
  static constexpr double kLoadingInset = 60;

  static std::shared_ptr<RefreshTableHeaderView> create(const gfx::Rect& frame);

  void refreshLastUpdatedDate();
  void setState(long state);
  long state() const { return state_; }

  void refreshScrollViewDidScroll(ui::ScrollView& scrollView);
  void refreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
  // The top inset back to zero in 0.3 s, then state Normal.
  void refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);

  std::shared_ptr<RefreshTableDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RefreshTableDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }

  explicit RefreshTableHeaderView(const gfx::Rect& frame) : View(frame) {}

 private:
  void build();
  bool isLoading();

  std::weak_ptr<RefreshTableDelegate> delegate_;
  long state_ = Normal;
  std::shared_ptr<ui::Label> lastUpdatedLabel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::ImageView> arrowImage_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};
