/*
 * Lays a label of its own over each title label inside the tab bar's buttons and colours these
 * overlays itself. The bar's own title text is made transparent. tabTitleLabels builds the
 * overlays lazily, and recolorTabBarTitleLabels reads them in bar order against selectedIndex.
 * viewDidUnload drops them so the next call builds them again.
 */
#include "Utilites/Widgets/MCTabBarController.h"

#include "Utilites/UIColorEx.h"

MCTabBarController::MCTabBarController() : mcSelectionIndicatorImageView_(std::make_shared<ui::ImageView>()) {}

MCTabBarController::~MCTabBarController() = default;

const std::vector<std::shared_ptr<ui::BarLabel>>& MCTabBarController::tabTitleLabels() {
  // The cached overlays are reused only while their count equals the number of view controllers;
  // any mismatch rebuilds them all.
  if (labelsBuilt_ && tabTitleLabels_.size() == viewControllers().size()) return tabTitleLabels_;
  for (const auto& old : tabTitleLabels_) old->removeFromSuperview();
  tabTitleLabels_.clear();
  labelsBuilt_ = true;
  // Lays out the bar first so its buttons and title labels exist with their final frames before
  // they are copied.
  tabBar()->layoutIfNeeded();
  // The bar's own titles stay in place under the overlays but are no longer painted.
  for (const auto& c : viewControllers())
    for (auto state : {ui::ControlStateNormal, ui::ControlStateSelected})
      c->tabBarItem().setTitleTextAttributes(state, ui::TabTitleAttributes{std::nullopt, gfx::Color::clear()});
  for (const auto& button : tabBar()->buttons()) {
    for (const auto& sub : button->subviews()) {
      auto title = std::dynamic_pointer_cast<ui::BarLabel>(sub);
      if (!title) continue;
      auto overlay =
          std::make_shared<ui::BarLabel>(gfx::Rect{0, 0, title->frame().size.width, title->frame().size.height - 1});
      overlay->setFont(title->font());
      overlay->setText(title->text());
      overlay->setTextAlignment(title->textAlignment());
      overlay->setBackgroundColor(title->backgroundColor());
      // Opaque, with the title's background, so it hides whatever is drawn underneath.
      overlay->setOpaque(true);
      overlay->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
      title->addSubview(overlay);
      tabTitleLabels_.push_back(overlay);
    }
  }
  return tabTitleLabels_;
}

void MCTabBarController::recolorTabBarTitleLabels() {
  const auto& labels = tabTitleLabels();
  for (const auto& l : labels) {
    l->setTextColor(gfx::Color::gray());
    l->setBackgroundColor(gfx::Color::clear());
  }
  const long selected = selectedIndex();
  // No overlay is coloured orange when selectedIndex is negative or beyond the overlays, for
  // example when nothing is selected.
  if (selected >= 0 && selected < static_cast<long>(labels.size())) {
    // Falls back to grey if the hex string does not parse.
    labels[selected]->setTextColor(UIColorEx::colorWithHexString("fd8c13").value_or(gfx::Color::gray()));
    labels[selected]->setBackgroundColor(gfx::Color::clear());
  }
}

void MCTabBarController::viewDidAppear(bool animated) {
  ui::TabBarController::viewDidAppear(animated);
  recolorTabBarTitleLabels();
}

void MCTabBarController::tabBarControllerDidSelectViewController(ui::TabBarController&, ui::ViewController&) {
  recolorTabBarTitleLabels();
}

void MCTabBarController::setBackgroundImage(const gfx::Image& image) { tabBar()->setBackgroundImage(image); }

void MCTabBarController::setSelectionIndicatorImage(const gfx::Image& image) {
  mcSelectionIndicatorImageView_->setImage(image);
}

void MCTabBarController::viewDidUnload() {
  for (const auto& l : tabTitleLabels_) l->removeFromSuperview();
  tabTitleLabels_.clear();
  // Clearing the flag forces the next tabTitleLabels call to build the overlays again.
  labelsBuilt_ = false;
}
