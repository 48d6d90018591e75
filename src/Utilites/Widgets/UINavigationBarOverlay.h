#pragma once
// A coloured overlay under a navigation bar's contents (the book page fades the bar in
// with it while it scrolls), and moving or fading the bar's elements. One overlay per bar,
// kept with the bar. Main thread only.
#include <memory>

#include "gfx/Color.h"
#include "ui/NavigationBar.h"

class UINavigationBarOverlay {
 public:
  // The bar's overlay, or null.
  static std::shared_ptr<ui::View> overlay(const ui::NavigationBar& bar);
  static void setOverlay(ui::NavigationBar& bar, std::shared_ptr<ui::View> overlay);
  // First use: the bar's background becomes clear and an overlay (bar width, bar height +
  // 20, untouchable, following the bar's width) goes under everything in the bar's
  // background. Every call sets the overlay's colour.
  static void setOverlayBackgroundColor(ui::NavigationBar& bar, const gfx::Color& color);
  // Moves the whole bar down by y (up when negative).
  static void setBarTranslationY(ui::NavigationBar& bar, double y);
  // The transparency of the bar's items and title (everything above its background).
  static void setBarElementsAlpha(ui::NavigationBar& bar, double alpha);
  // The bar's image "hzv_nav_back" again (one-point caps), and no overlay.
  static void resetOverlay(ui::NavigationBar& bar);
  // "hzv_nav_back" with a cap of 1 point on the left and 1 on top.
  static gfx::Image navigationBackImage();
};
