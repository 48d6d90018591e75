#pragma once
// What the pull-down header and the pull-up footer of a table share: a status line, a
// last-updated line, an arrow picture and a spinner on a light grey-blue band, the state, and
// the screen's delegate. Main thread only.
#include <memory>
#include <string>

#include "Utilites/Widgets/RefreshTableDelegate.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class RefreshTableEdgeView : public ui::View {
 public:
  // Common states; the footer adds AllLoaded.
  enum State : long { Pulling = 0, Normal = 1, Loading = 2 };
  // How far past the content the edge must be dragged.
  static constexpr double kTriggerDistance = 65;
  // Under this user-defaults key both keep their last-updated line.
  static constexpr const char* kLastUpdatedKey = "RefreshTableView_LastRefresh";

  // "Last Updated on:%@" (looked up in the strings table) with `secondsSince1970` in the
  // pattern "MM/dd/yyyy hh:mm a" (local time, the locale's day period: "下午" in Chinese).
  static std::string lastUpdatedLine(double secondsSince1970);

  // The last-updated line from the delegate's date (empty without one), kept in the defaults.
  void refreshLastUpdatedDate();
  long state() const { return state_; }

  std::shared_ptr<RefreshTableDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<RefreshTableDelegate> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
  const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
  const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }

  explicit RefreshTableEdgeView(const gfx::Rect& frame) : View(frame) {}

 protected:
  struct Layout {
    gfx::Rect lastUpdated, status, arrow, activity;
    unsigned labelMask = 0;  // autoresizing of the two labels besides the flexible width
    unsigned partMask = 0;   // autoresizing of the arrow and the spinner
  };
  void buildParts(const Layout& layout, const std::string& arrowImageName, const gfx::Color& textColor);
  // Turns the arrow in a layer transaction of `duration` seconds (0: at once).
  void turnArrow(double angle, double duration);
  bool isLoading();
  // Puts the scroll view's insets back to zero in 0.3 s.
  static void resetInsetsAnimated(ui::ScrollView& scrollView);

  std::weak_ptr<RefreshTableDelegate> delegate_;
  long state_ = Normal;
  std::shared_ptr<ui::Label> lastUpdatedLabel_;
  std::shared_ptr<ui::Label> statusLabel_;
  std::shared_ptr<ui::ImageView> arrowImage_;
  std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};
