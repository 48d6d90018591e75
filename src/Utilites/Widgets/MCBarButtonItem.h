#pragma once
// A navigation bar item whose view is a custom button: titled over two background images,
// or untitled showing two images. Main thread only.
#include <memory>
#include <string>

#include "gfx/Image.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"

class MCBarButtonItem : public ui::BarButtonItem {
 public:
  using Action = std::function<void()>;
  // Title in the system font of size 12 and colour "4c1d06", the images as backgrounds of the
  // normal and highlighted states, 64 points wide and `height` high; `action` on a tap
  // (capture its target weakly).
  static std::shared_ptr<MCBarButtonItem> initWithTitle(const std::string& title, double height,
                                                        const gfx::Image& normalImage, const gfx::Image& highlightImage,
                                                        Action action);
  // The same, 30 points high.
  static std::shared_ptr<MCBarButtonItem> initWithTitle(const std::string& title, const gfx::Image& normalImage,
                                                        const gfx::Image& highlightImage, Action action);
  // No title: the images as the button's own images, `width` by `height`.
  static std::shared_ptr<MCBarButtonItem> initWithWidth(double width, double height, const gfx::Image& normalImage,
                                                        const gfx::Image& highlightImage, Action action);

  // The button's title for both states, and its size back to 64 by 30; nothing when the
  // custom view is no button.
  void setTitle(const std::string& title) override;
  // The button's normal title; empty when the custom view is missing or no button.
  std::string title() const override;
};
