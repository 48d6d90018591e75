#pragma once
// The reading menu's tool bar at the foot of the screen (contents, caching, day or night,
// settings), 57 points high.
#include <memory>

#include "ui/View.h"

// What the tool bar tells the reading screen.
class OldReadingToolBarDelegate {
 public:
  virtual ~OldReadingToolBarDelegate() = default;
};

class OldReadingToolBar : public ui::View {
 public:
  static constexpr double kHeight = 57;
  explicit OldReadingToolBar(const gfx::Rect& frame) : ui::View(frame) {
    setBackgroundColor(gfx::Color::fromRGBA8(0x23, 0x27, 0x2e));
  }
  void setDelegate(std::weak_ptr<OldReadingToolBarDelegate> delegate) { delegate_ = std::move(delegate); }
  void setToolBarHidden(bool hidden) { setHidden(hidden); }
  void setToolBarUserInteraction(bool on) { setUserInteractionEnabled(on); }

 private:
  std::weak_ptr<OldReadingToolBarDelegate> delegate_;
};
