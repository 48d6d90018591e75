/*
 * Keeps one shared status bar's hidden flag, style and last animation choice. The setters record
 * the state and request a redraw, and the frame is the main screen's width by kHeight, or empty
 * while hidden.
 */
#include "ui/StatusBar.h"

#include "Internal.h"
#include "base/Shared.h"
#include "ui/Host.h"
#include "ui/Screen.h"

namespace ui {

StatusBar& StatusBar::shared() {
  static base::SharedSlot<StatusBar> slot;
  return *slot.get([] { return std::make_shared<StatusBar>(); });
}

void StatusBar::setHidden(bool hidden, StatusBarAnimation animation) {
  detail::checkMainThread("StatusBar::setHidden");
  hidden_ = hidden;
  lastAnimation_ = animation;
  requestRedraw();
}

void StatusBar::setStyle(StatusBarStyle style, bool) {
  style_ = style;
  requestRedraw();
}

gfx::Rect StatusBar::frame() const {
  if (hidden_) return {};
  return {0, 0, Screen::main().size().width, kHeight};
}

}  // namespace ui
