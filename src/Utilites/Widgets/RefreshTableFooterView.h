#pragma once
// The pull-up area below a table's content: "Pull up to load more", "Release to load more"
// once the bottom edge is dragged more than 65 points past the content, "Loading..." after
// the release (the delegate is told with position 1), and "already load all" once the
// screen reports that no page is left. The screen forwards its scroll events and reports
// finished loads. Main thread only.
#include <memory>
#include <string>

#include "Utilites/Widgets/RefreshTableDelegate.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class RefreshTableFooterView : public ui::View {
 public:
  enum State : long { Pulling = 0, Normal = 1, Loading = 2, AllLoaded = 3 };
  // How far past the content the bottom edge must be dragged to load more.
  static constexpr double kTriggerDistance = 65;

  // The arrow shows the named image; both labels use `textColor`. State Normal.
  static std::shared_ptr<RefreshTableFooterView> create(const gfx::Rect& frame, const std::string& arrowImageName,
                                                        const gfx::Color& textColor);
  // The arrow "blueArrow.png" and the text colour (87, 108, 137).
  static std::shared_ptr<RefreshTableFooterView> create(const gfx::Rect& frame);

  // The last-updated line from the delegate's date (empty without one).
  void refreshLastUpdatedDate();
  void setState(long state);
  long state() const { return state_; }

  void refreshScrollViewDidScroll(ui::ScrollView& scrollView);
  void refreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
  // Insets back to zero in 0.3 s, then state Normal.
  void refreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);
  // The same, then state AllLoaded when `hasMore` is false.
  void refreshScrollViewDataSourceDidFinishedLoadingHasMore(ui::ScrollView& scrollView, bool hasMore);

  std::shared_ptr<RefreshTableDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RefreshTableDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
  const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }

  // "Last Updated on:%@" (looked up in the strings table) with `secondsSince1970` in the
  // pattern "MM/dd/yyyy hh:mm a" (local time, "AM"/"PM"); the header's line too.
  static std::string lastUpdatedLine(double secondsSince1970);
  // Under this user-defaults key the footer and the header keep their last-updated line.
  static constexpr const char* kLastUpdatedKey = "RefreshTableView_LastRefresh";

  explicit RefreshTableFooterView(const gfx::Rect& frame) : View(frame) {}

 private:
  void build(const std::string& arrowImageName, const gfx::Color& textColor);
  bool isLoading();

  std::weak_ptr<RefreshTableDelegate> delegate_;
  long state_ = Normal;
  std::shared_ptr<ui::Label> lastUpdatedLabel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::ImageView> arrowImage_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};
