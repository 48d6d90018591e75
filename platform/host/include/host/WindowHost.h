#pragma once
// The window host: shows the key window in a desktop window (SDL2, kept out of this
// header). A mouse drag with the left button is a one-finger touch, the wheel scrolls (a
// short drag at the pointer), typed text and Backspace/Return go to the first responder.
// It renders only when something changed or an animation runs, and never while the window is
// minimised. Minimising the window sends the application to the background, restoring brings it
// back and draws it anew; closing it (or SIGINT and SIGTERM, which SDL turns into the close) ends
// the run, and the program then ends the application as a phone would (host::endProgram).
// SDL_VIDEODRIVER is honoured ("offscreen" or "dummy" run without a display, when named there); a
// window is never opened on one of them otherwise.
// Main thread only.
#include <memory>
#include <string>

#include "gfx/Geometry.h"
#include "ui/Host.h"

namespace host {

struct WindowHostOptions {
  std::string title = "Pelmaro";
  // Window pixels per point (the key window is drawn at the screen's scale and fitted).
  double windowScale = 1;
};

class WindowHost : public ui::HostInterface {
 public:
  // Starts SDL's video and opens the window at the main screen's size; null (and one
  // error line) when that fails, null without a line when the only driver SDL found was one
  // that shows nothing (offscreen, dummy) and SDL_VIDEODRIVER did not ask for it. Installs
  // itself with ui::setHost.
  static std::shared_ptr<WindowHost> create(const WindowHostOptions& options = {});
  // Whether the environment names a display (DISPLAY, WAYLAND_DISPLAY) or a video driver
  // (SDL_VIDEODRIVER): false means no window can be shown. Loads nothing.
  static bool displayNamed();
  ~WindowHost() override;

  // One turn: window events, one turn of the run loop (waiting at most `maxWait` seconds when
  // idle; none while a turn left tasks ready), then a render if needed. However steadily tasks
  // are posted, a step ends within about base::RunLoop::kTurnSeconds plus the task running then,
  // so the window's close is seen. False once the window was closed, quit() was called or the
  // program was asked to end (base::RunLoop::requestEnd).
  bool step(double maxWait = 0.05);
  // What a step's wait for window events depends on.
  struct StepState {
    double maxWait = 0.05;
    bool minimized = false;
    bool redrawPending = false;
    bool animationsRunning = false;
    bool tasksReady = false;
    double nextDueIn = -1;  // seconds to the next timer (negative: none)
  };
  // How long that wait lasts (seconds): none while tasks are ready or the shown window has a
  // redraw pending or an animation running, and never past the next timer. A minimised window
  // draws nothing, so what would be drawn does not cut its wait short (the restore draws anew).
  static double stepWait(const StepState& state);
  // Steps until the window closes; returns 0.
  int run();
  void quit();

  // What the mouse and keyboard become (the event pump calls these; points in the window's
  // pixels). Public so they can be driven without a real window.
  enum class Mouse { Down, Move, Up };
  void handleMouse(Mouse what, gfx::Point windowPixels, bool leftButtonHeld);
  void handleWheel(double dx, double dy, gfx::Point windowPixels);
  void handleText(const std::string& text);
  void handleBackspace();

  // Draws the key window into the desktop window now. False without a key window.
  bool render();
  int renderCount() const;
  // The name of the video driver in use ("x11", "offscreen", "dummy" ...).
  std::string videoDriver() const;

  void setNeedsRedraw() override;
  void keyboardVisibilityChanged(bool shown) override;
  std::string clipboardText() override;
  void setClipboardText(const std::string& text) override;
  // The desktop's screen saver may blank and lock the screen unless held off, which the
  // application asks for only while it keeps the screen awake (ui::Application). On X11 the
  // host asks the session bus's screen saver's service to wait, where one answers, and
  // suspends the X server's own saver; on Wayland the service alone. Only changes are sent,
  // and everything held is given back when the hold ends or the host goes.
  void setScreenSaverHeldOff(bool heldOff) override;
  // What the application last asked for.
  bool screenSaverHeldOff() const;

  struct Impl;

 private:
  WindowHost();
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
