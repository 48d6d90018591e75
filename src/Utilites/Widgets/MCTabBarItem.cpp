/*
 * Gives the item the same image for normal and selected, with original rendering, so the tab shows
 * it untinted in both states.
 */
#include "Utilites/Widgets/MCTabBarItem.h"

MCTabBarItem::MCTabBarItem(std::string title, const gfx::Image& image, int tag)
    : ui::TabBarItem(std::move(title), image, image, tag) {
  setRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
}

void MCTabBarItem::setImage(const gfx::Image& image) {
  ui::TabBarItem::setImage(image);
  ui::TabBarItem::setSelectedImage(image);
}
