#pragma once
// The one busy indicator and toast of the application: a panel over a view, with a spinner
// and an optional line of text (busy) or the text alone (toast), optionally dimming the
// view, until stopAnimation or for a number of seconds. Only one panel is registered at a
// time: a show while one is registered is ignored, and a timed panel stays registered
// (invisible, in its view) after it fades, so callers stop the old panel before a new one.
// While visible it swallows every touch over the view it covers. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Widgets/ProgressHudView.h"

class JWAnimationView : public ProgressHudView {
 public:
  // Shows the shared panel over `view` unless one is registered. `message` null or empty:
  // no text. `duration` > 0 fades the panel out after that many seconds (it stays
  // registered); otherwise it stays until stopAnimation.
  static void animationWithMessage(const std::optional<std::string>& message, ui::View& view, bool dim, bool isOnlyText,
                                   double duration);
  // Fades the registered panel out, takes it from its view and forgets it; nothing when
  // none is registered.
  static void stopAnimation();
  // The registered panel, or null.
  static std::shared_ptr<JWAnimationView> current();

  explicit JWAnimationView(const gfx::Rect& frame) : ProgressHudView(frame) {}
};
