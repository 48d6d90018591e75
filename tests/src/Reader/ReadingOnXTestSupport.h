#pragma once
// What the reading screen's tests on a real X server share: Xvfb, started by the test on a display
// number it picks itself, the window host on it (SDL's X11 driver, its software renderer), the
// test's own connection to the server, and the shelf and the reading screen shown in the window.
// The session bus is named but cannot be reached, as on a plain X desktop without one. Skipped,
// saying why, where Xvfb is missing. A file that includes this is built outside the unity batches:
// the X headers define macros.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <host/WindowHost.h>
#include <ui/Application.h>
#include <ui/NavigationController.h>

#include "Shelf/HVZBookShelfVC.h"
#include "src/Reader/ReaderTestSupport.h"
#include "support/ChildServer.h"
#include "support/ScopedEnvironment.h"

// Last: the X headers define macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

namespace readertest {

// The test's own connection to the X server: its saver's settings and state, and the window.
class XServerView {
 public:
  explicit XServerView(const std::string& display) : d_(XOpenDisplay(display.c_str())) {}
  ~XServerView() {
    if (d_) XCloseDisplay(d_);
  }
  bool open() const { return d_ != nullptr; }
  bool hasSaverExtension() {
    int event = 0, error = 0;
    return XScreenSaverQueryExtension(d_, &event, &error);
  }
  // As `xset s SECONDS 0`: blanking after that long without input.
  void setSaverTimeout(int seconds) {
    XSetScreenSaver(d_, seconds, 0, PreferBlanking, AllowExposures);
    XSync(d_, False);
  }
  // Starts the idle time again (and turns the saver off), then waits: true once the saver came
  // on, false when it is still off a second past its timeout of `saverSeconds`. The server keeps
  // the time itself, and runs an expired timer before it answers, so a busy machine only makes the
  // wait longer.
  bool saverComesOn(int saverSeconds) {
    XForceScreenSaver(d_, ScreenSaverReset);
    XSync(d_, False);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    bool on = false;
    for (;;) {
      XScreenSaverQueryInfo(d_, DefaultRootWindow(d_), info);
      if (info->state == ScreenSaverOn) {
        on = true;
        break;
      }
      if (info->idle >= (saverSeconds + 1) * 1000ul) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XFree(info);
    return on;
  }
  // The top-level window named `title` (no window manager: a child of the root).
  ::Window windowNamed(const std::string& title) {
    ::Window root = 0, parent = 0, found = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d_, DefaultRootWindow(d_), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      XTextProperty name{};
      if (XGetWMName(d_, children[i], &name) && name.value) {
        if (title == std::string(reinterpret_cast<const char*>(name.value), name.nitems)) found = children[i];
        XFree(name.value);
      }
    }
    if (children) XFree(children);
    return found;
  }
  // What a window manager does when the window is minimised and restored: SDL reports the
  // unmapped window minimised and the mapped one restored.
  void unmap(::Window w) {
    XUnmapWindow(d_, w);
    XSync(d_, False);
  }
  void map(::Window w) {
    XMapWindow(d_, w);
    XSync(d_, False);
  }

 private:
  ::Display* d_;
};

class ReadingOnX : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // Xvfb picks a free display number and writes it on descriptor 3 when it is ready.
    std::string why;
    xvfb = testsupport::ChildServer::start(
        {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "800x1000x24"}, home() / "xvfb.log",
        why);
    if (!xvfb) GTEST_SKIP() << why;
    display = ":" + xvfb->line();
    server = std::make_unique<XServerView>(display);
    ASSERT_TRUE(server->open()) << "Xvfb on " << display << " takes no connection";
    prepareServer();
    if (IsSkipped() || HasFatalFailure()) return;
    environment = std::make_unique<testsupport::ScopedEnvironment>(
        std::initializer_list<std::pair<std::string, std::optional<std::string>>>{
            {"DISPLAY", display},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"SDL_VIDEODRIVER", "x11"},
            {"SDL_RENDER_DRIVER", "software"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home() / "no-bus").string()}});
    host = host::WindowHost::create({kWindowTitle, 1});
    ASSERT_TRUE(host);
    ASSERT_EQ(host->videoDriver(), "x11");
    window = server->windowNamed(kWindowTitle);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override {
    ReaderTest::TearDown();
    host.reset();
    environment.reset();
    server.reset();
    xvfb.reset();
  }
  // What a test asks of the server before the window opens (it may skip there).
  virtual void prepareServer() {}

  // The shelf at the root of the window, as the tab root shows it.
  void showShelf() {
    shelf = std::make_shared<HVZBookShelfVC>();
    auto shelfNav = ui::NavigationController::create(shelf);
    shelf->setNavController(shelfNav);
    ui::setRootViewController(*ui().window(), shelfNav);
    root = shelfNav;
    ui().window()->layoutIfNeeded();
    runFor(0.1);
  }
  // Back to the shelf: the closed reading screen lets the screen dim again when it goes.
  void closeReading() {
    ASSERT_TRUE(reader);
    runUntil([&] { return !reader->isWorking(); }, 30);
    std::weak_ptr<XRReadingViewController> closed = reader;
    reader->doBack();
    reader.reset();
    nav.reset();
    ASSERT_TRUE(runUntil([&] { return closed.expired(); }, 30));
  }
  // Runs the window's events until the application is in `state`.
  bool pumpUntil(ui::ApplicationState state) {
    return runUntil(
        [&] {
          host->step(0);
          return ui::Application::shared().applicationState() == state;
        },
        30);
  }
  // The window minimised and restored, as a window manager does it.
  bool minimise() {
    server->unmap(window);
    return pumpUntil(ui::ApplicationState::Background);
  }
  bool restore() {
    server->map(window);
    return pumpUntil(ui::ApplicationState::Active);
  }

  static constexpr const char* kWindowTitle = "Pelmaro reading test";
  std::unique_ptr<testsupport::ChildServer> xvfb;
  std::string display;
  std::unique_ptr<XServerView> server;
  std::unique_ptr<testsupport::ScopedEnvironment> environment;
  std::shared_ptr<host::WindowHost> host;
  ::Window window = 0;
  std::shared_ptr<HVZBookShelfVC> shelf;
};

}  // namespace readertest
