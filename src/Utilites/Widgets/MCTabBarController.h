#pragma once
// A tab bar controller that paints its tab titles itself: a label of its own lies over each
// title label of the bar's buttons; the selected tab's title is orange ("fd8c13"), the
// others grey. The titles are recoloured when the controller appears and, when it is its own
// delegate, when a tab is chosen. Main thread only.
#include <memory>
#include <vector>

#include "gfx/Image.h"
#include "ui/BarLabel.h"
#include "ui/ImageView.h"
#include "ui/TabBarController.h"

class MCTabBarController : public ui::TabBarController, public ui::TabBarControllerDelegate {
 public:
  MCTabBarController();
  ~MCTabBarController() override;

  // The overlay labels, one per title label of the bar's buttons in order; built again when
  // missing or when their number is not the number of tabs.
  const std::vector<std::shared_ptr<ui::BarLabel>>& tabTitleLabels();
  void setTabTitleLabels(std::vector<std::shared_ptr<ui::BarLabel>> labels) { tabTitleLabels_ = std::move(labels); }
  // Every overlay grey on clear; the selected tab's orange.
  void recolorTabBarTitleLabels();

  void viewDidAppear(bool animated) override;
  void tabBarControllerDidSelectViewController(ui::TabBarController& tabBarController,
                                               ui::ViewController& viewController) override;
  void setBackgroundImage(const gfx::Image& image);
  // Kept on the controller's own indicator view (the bar draws no selection indicator).
  void setSelectionIndicatorImage(const gfx::Image& image);
  const std::shared_ptr<ui::ImageView>& selectionIndicatorImageView() const { return mcSelectionIndicatorImageView_; }
  // Releases the overlay labels (the toolkit's view unloading).
  void viewDidUnload();

 private:
  std::shared_ptr<ui::ImageView> mcSelectionIndicatorImageView_;
  std::vector<std::shared_ptr<ui::BarLabel>> tabTitleLabels_;
  bool labelsBuilt_ = false;
};
