#pragma once
// A tab bar item that shows its image unchanged, untinted, whether its tab is selected or not.
#include <string>

#include "gfx/Image.h"
#include "ui/TabBar.h"

class MCTabBarItem : public ui::TabBarItem {
 public:
  MCTabBarItem(std::string title, const gfx::Image& image, int tag = 0);
  // The image of both states.
  void setImage(const gfx::Image& image);
  const gfx::Image& selectedImage() const { return image(); }
  const gfx::Image& unselectedImage() const { return image(); }
};
