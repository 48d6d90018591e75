#pragma once
// The status bar's state: hidden or shown (with a fade), its style, its frame. The bar
// overlaps the top 20 points of the window; the hosts draw nothing for it. Main thread only.
#include "gfx/Geometry.h"

namespace ui {

enum class StatusBarStyle { Default, LightContent };
enum class StatusBarAnimation { None, Fade, Slide };

class StatusBar {
 public:
  static constexpr double kHeight = 20;
  static StatusBar& shared();

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
  // The animation of the last change (Fade runs 0.25 s).
  StatusBarAnimation lastAnimation() const { return lastAnimation_; }
  StatusBarStyle style() const { return style_; }
  void setStyle(StatusBarStyle style, bool animated = false);
  // (0, 0, screen width, 20), or empty while hidden.
  gfx::Rect frame() const;
  // Portrait only; recorded.
  int orientation() const { return 1; }

 private:
  bool hidden_ = false;
  StatusBarStyle style_ = StatusBarStyle::Default;
  StatusBarAnimation lastAnimation_ = StatusBarAnimation::None;
};

}  // namespace ui
