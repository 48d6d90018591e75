#pragma once
// What a screen answers to the pull areas of its MCTableView (the pull-down header and the
// pull-up footer). Held weakly by the areas; called on the main thread within the scroll
// events the screen forwards.
#include <optional>

namespace ui {
class View;
}

class RefreshTableDelegate {
 public:
  virtual ~RefreshTableDelegate() = default;
  // The user let go past the threshold: position 0 from the header (reload from the start),
  // 1 from the footer (load the next page). The area stays loading until the screen
  // reports the load finished.
  virtual void refreshTableDidTriggerRefresh(long position) = 0;
  // Whether the screen is still loading; a loading screen blocks pulling and triggering.
  virtual bool refreshTableDataSourceIsLoading(ui::View& view) = 0;
  // The time (seconds since 1970) shown in the area's last-updated line; none leaves the
  // line empty.
  virtual std::optional<double> refreshTableDataSourceLastUpdated(ui::View& /*view*/) { return std::nullopt; }
};
