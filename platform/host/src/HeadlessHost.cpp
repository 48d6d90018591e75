#include "host/HeadlessHost.h"

#include "base/Clock.h"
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
  if (paced_)
    base::RunLoop::main().runForPaced(seconds);
  else
    base::RunLoop::main().runFor(seconds);
}

void HeadlessHost::enterBackground() { ui::Application::shared().enterBackground(); }

void HeadlessHost::enterForeground() { ui::Application::shared().enterForeground(); }

gfx::Image HeadlessHost::render() {
  auto w = ui::Window::keyWindow();
  if (!w) {
    base::logError("host: render asked with no key window");
    return {};
  }
  ++renders_;
  return w->renderImage();
}

bool HeadlessHost::writePng(const std::filesystem::path& path) {
  gfx::Image image = render();
  if (image.isEmpty()) return false;
  if (!image.writePngToNamedFile(path)) {
    base::logError("host: could not write " + path.string());
    return false;
  }
  return true;
}

}  // namespace host
