#include "ui/Host.h"

#include "Internal.h"
#include "ui/Screen.h"

namespace ui {

namespace detail {
void resetFirstResponder();
void resetKeyWindow();
void resetAlerts();
}  // namespace detail

namespace {
// Lives for the process: views that go during the program's exit still ask for a redraw.
std::shared_ptr<HostInterface>& hostSlot() {
  static auto* slot = new std::shared_ptr<HostInterface>();
  return *slot;
}
bool gRedrawPending = false;
}  // namespace

void setHost(std::shared_ptr<HostInterface> h) { hostSlot() = std::move(h); }

HostInterface& host() {
  if (!hostSlot()) hostSlot() = std::make_shared<HostInterface>();
  return *hostSlot();
}

void requestRedraw() {
  if (gRedrawPending) return;
  gRedrawPending = true;
  host().setNeedsRedraw();
}

void redrawDone() { gRedrawPending = false; }
bool redrawPending() { return gRedrawPending; }

// Besides what the header names, drops the alerts and sheets an earlier test left shown.
void resetForTesting() {
  detail::contextStack().clear();
  detail::setAnimationsEnabledFlag(true);
  detail::resetFirstResponder();
  detail::resetKeyWindow();
  detail::resetAlerts();
  hostSlot().reset();
  gRedrawPending = false;
  Screen::main().reset();
}

}  // namespace ui
