/*
 * Keeps the single panel in a process-wide slot: animationWithMessage builds and shows one when
 * the slot is empty, and stopAnimation empties the slot and takes the panel away.
 */
#include "Utilites/Widgets/JWAnimationView.h"

#include "base/Shared.h"

namespace {
base::SharedSlot<JWAnimationView>& slot() {
  static base::SharedSlot<JWAnimationView> s;
  return s;
}
}  // namespace

std::shared_ptr<JWAnimationView> JWAnimationView::current() { return slot().peek(); }

void JWAnimationView::animationWithMessage(const std::optional<std::string>& message, ui::View& view, bool dim,
                                           bool isOnlyText, double duration) {
  // An occupied slot, even by a panel that has already faded, makes this call do nothing.
  if (slot().peek()) return;
  auto panel = slot().get([&] { return std::make_shared<JWAnimationView>(view.bounds()); });
  panel->buildSubviews();
  panel->setLabelText(message.value_or(std::string()));
  if (isOnlyText) panel->setMode(Mode::Text);
  panel->setDimBackground(dim);
  view.addSubview(panel);
  panel->show(true);
  if (duration > 0) panel->hideAfterDelay(true, duration);
}

void JWAnimationView::stopAnimation() {
  auto panel = slot().peek();
  if (!panel) return;
  // The slot is emptied before the panel is hidden, so a show made right after registers a new
  // panel.
  slot().reset();
  panel->hide(true);
  panel->removeFromSuperview();
}
