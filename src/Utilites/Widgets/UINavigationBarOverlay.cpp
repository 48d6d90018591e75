/*
 * Keeps one coloured overlay view per navigation bar in a process-wide map, and helpers that move,
 * fade or restore the bar. The map is keyed by the bar's address and holds the bar weakly beside
 * the overlay strongly; each access first drops entries whose bar has gone, so a reused address
 * never finds an old overlay. The map is registered once for a shared reset that clears it.
 */
#include "Utilites/Widgets/UINavigationBarOverlay.h"

#include <algorithm>
#include <map>

#include "Utilites/UIImageEx.h"
#include "base/Shared.h"

namespace {
// Overlays by bar; an entry goes when its bar does (checked on each use).
std::map<const ui::NavigationBar*, std::pair<std::weak_ptr<ui::View>, std::shared_ptr<ui::View>>>& overlays() {
  static std::map<const ui::NavigationBar*, std::pair<std::weak_ptr<ui::View>, std::shared_ptr<ui::View>>> m;
  // The static initializer runs the registration once, on the first call.
  static const bool registered = [] {
    base::registerSharedReset(&m, [] { m.clear(); });
    return true;
  }();
  (void)registered;
  // Purges entries whose bar has been destroyed before any lookup.
  for (auto it = m.begin(); it != m.end();) it = it->second.first.expired() ? m.erase(it) : std::next(it);
  return m;
}
}  // namespace

std::shared_ptr<ui::View> UINavigationBarOverlay::overlay(const ui::NavigationBar& bar) {
  auto& m = overlays();
  auto it = m.find(&bar);
  return it == m.end() ? nullptr : it->second.second;
}

void UINavigationBarOverlay::setOverlay(ui::NavigationBar& bar, std::shared_ptr<ui::View> overlay) {
  auto& m = overlays();
  if (!overlay) {
    m.erase(&bar);
    return;
  }
  // The bar is held weakly so the entry can be purged once the bar is gone.
  m[&bar] = {bar.shared(), std::move(overlay)};
}

void UINavigationBarOverlay::setOverlayBackgroundColor(ui::NavigationBar& bar, const gfx::Color& color) {
  auto view = overlay(bar);
  if (!view) {
    // An empty image clears the bar's background so the overlay colour shows through.
    bar.setBackgroundImage(gfx::Image());
    const gfx::Rect b = bar.bounds();
    // Twenty points taller than the bar: a 44-point bar gets a 64-point overlay.
    view = std::make_shared<ui::View>(gfx::Rect(0, 0, b.width(), b.height() + 20));
    view->setUserInteractionEnabled(false);
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    // Under everything the bar draws: at the bottom of its background view.
    if (const auto& background = bar.backgroundView()) {
      background->insertSubview(view, 0);
    } else {
      bar.insertSubview(view, 0);
    }
    setOverlay(bar, view);
  }
  view->setBackgroundColor(color);
}

void UINavigationBarOverlay::setBarTranslationY(ui::NavigationBar& bar, double y) {
  bar.setTransform(gfx::AffineTransform::translation(0, y));
}

void UINavigationBarOverlay::setBarElementsAlpha(ui::NavigationBar& bar, double alpha) {
  for (const auto& v : bar.subviews()) {
    if (v != bar.backgroundView()) v->setAlpha(alpha);
  }
}

gfx::Image UINavigationBarOverlay::navigationBackImage() {
  gfx::Image image = UIImageEx::imageNamed("hzv_nav_back");
  const gfx::Size s = image.size();
  // For a 10 by 44 image the insets are 1, 1, 42 and 8 points, leaving a one-point strip to
  // stretch; max keeps them non-negative below 2 points.
  return image.resizable({1, 1, std::max(0.0, s.height - 2), std::max(0.0, s.width - 2)});
}

void UINavigationBarOverlay::resetOverlay(ui::NavigationBar& bar) {
  bar.setBackgroundImage(navigationBackImage());
  // The overlay leaves its superview before its entry is dropped.
  if (auto view = overlay(bar)) view->removeFromSuperview();
  setOverlay(bar, nullptr);
}
