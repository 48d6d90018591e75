/*
 * Drives the UI without a display: it counts redraw requests, feeds touches and text to the key
 * window, runs the main run loop on the clock and renders the key window to an image or PNG. In
 * paced mode, advance and settle share settledAhead_. The real time settle spends waiting for
 * workers is put on the virtual clock and then taken off the next advance, so a script's total
 * clock time stays what its waits add up to.
 */
#include "host/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "ui/Application.h"
#include "ui/Responder.h"
#include "ui/Typing.h"
#include "ui/Window.h"

namespace host {

std::shared_ptr<HeadlessHost> HeadlessHost::install(ui::ScreenProfile profile) {
  ui::useScreenProfile(profile);
  auto h = std::make_shared<HeadlessHost>();
  ui::setHost(h);
  return h;
}

bool HeadlessHost::needsRedraw() const { return ui::redrawPending() || ui::animationsRunning(); }

void HeadlessHost::touch(int touchId, ui::TouchPhase phase, gfx::Point point) {
  auto w = ui::Window::keyWindow();
  if (!w) return;
  // A display host lays the window out for every frame it draws; without frames, the touch
  // must still meet the views where they are shown.
  w->layoutIfNeeded();
  w->handleTouch(touchId, phase, point, base::Clock::now());
}

bool HeadlessHost::type(const std::string& text) { return ui::typeIntoFirstResponder(text); }

void HeadlessHost::advance(double seconds) {
  if (!paced_) {
    base::RunLoop::main().runFor(seconds);
    return;
  }
  // Example: settle waited 0.3 s, so advance(1.0) runs 0.7 s; advance(0.2) runs none and leaves
  // 0.1 s for the next one.
  const double ahead = std::min(settledAhead_, std::max(0.0, seconds));
  settledAhead_ -= ahead;
  base::RunLoop::main().runForPaced(seconds - ahead);
}

void HeadlessHost::settle() {
  auto& loop = base::RunLoop::main();
  if (!paced_) {
    loop.runUntilIdle(kSettleLimitSeconds);
    return;
  }
  using Steady = std::chrono::steady_clock;
  const auto start = Steady::now();
  for (;;) {
    if (loop.endRequested()) return;
    if (loop.runOnce(0)) {
      // A task ran: keep going without waiting while within the limit; past it, fall through to
      // the limit check and its log line.
      if (Steady::now() - start < std::chrono::duration<double>(kSettleLimitSeconds)) continue;
    } else if (base::dispatchedInFlight() == 0) {
      return;
    }
    if (Steady::now() - start >= std::chrono::duration<double>(kSettleLimitSeconds)) {
      base::logError("host: the workers are still busy after " + std::to_string(kSettleLimitSeconds) + " s");
      return;
    }
    // Waiting for the workers: the real time spent is clock time too.
    const auto before = Steady::now();
    // Waits at most 2 ms for a worker to post back.
    loop.runOnce(0.002);
    const double waited = std::chrono::duration<double>(Steady::now() - before).count();
    base::Clock::advanceVirtual(waited);
    settledAhead_ += waited;
  }
}

void HeadlessHost::enterBackground() { ui::Application::shared().enterBackground(); }

void HeadlessHost::enterForeground() { ui::Application::shared().enterForeground(); }

gfx::Image HeadlessHost::render() {
  auto w = ui::Window::keyWindow();
  if (!w) {
    base::logError("host: render asked with no key window");
    return {};
  }
  // Counted only when a key window is drawn.
  ++renders_;
  return w->renderImage();
}

bool HeadlessHost::writePng(const std::filesystem::path& path, std::string* why) {
  gfx::Image image = render();
  if (image.isEmpty()) {
    if (why) *why = "no window to draw";
    return false;
  }
  // With why given, the failure's reason goes there and nothing is logged.
  if (why) return image.writePngToNamedFile(path, why);
  if (!image.writePngToNamedFile(path)) {
    base::logError("host: could not write " + path.string());
    return false;
  }
  return true;
}

}  // namespace host
