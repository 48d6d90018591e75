#pragma once
// The one way ui/ reaches back to the program that drives it (a window host or the headless
// test host). Every method has a default, so a host overrides only what it serves.
// Install it before the first window is made; main thread only.
#include <memory>
#include <optional>
#include <string>

namespace ui {

class HostInterface {
 public:
  virtual ~HostInterface() = default;
  // Something visible changed (a model value, an animation started, a layout was asked
  // for): render the key window again soon. Called at most once between two renders.
  virtual void setNeedsRedraw() {}
  // The on-screen keyboard appears or goes (text input).
  virtual void keyboardVisibilityChanged(bool /*shown*/) {}
  // The clipboard's text; the default keeps it in memory.
  virtual std::string clipboardText() { return clipboard_; }
  virtual void setClipboardText(const std::string& text) { clipboard_ = text; }
  // A PNG image on the clipboard (nullopt: none); the default keeps it in memory.
  virtual std::optional<std::string> clipboardPng() { return clipboardPng_; }
  virtual void setClipboardPng(const std::optional<std::string>& png) { clipboardPng_ = png; }
  // Whether the system's screen saver (blanking, locking) is held off: the application tells
  // the host at each change of its idle-timer flag and of its state (Application.h).
  virtual void setScreenSaverHeldOff(bool /*heldOff*/) {}

 private:
  std::string clipboard_;
  std::optional<std::string> clipboardPng_;
};

// Installs the host (null restores the default, which does nothing).
void setHost(std::shared_ptr<HostInterface> host);
HostInterface& host();

// Asks the host for a redraw unless one is pending already; renderers call
// redrawDone() when they have drawn. `redrawPending()` tells a host whether to draw.
void requestRedraw();
void redrawDone();
bool redrawPending();

// Forgets the key window, the first responder, running animation contexts, touches in
// flight and the host (the test environment calls this before each test).
void resetForTesting();

}  // namespace ui
