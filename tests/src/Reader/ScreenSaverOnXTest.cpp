// The screen saver on a real X server: Xvfb, started by the test on a display number it picks
// itself, its saver's timeout one second. The X server itself says (the MIT-SCREEN-SAVER
// extension's QueryInfo) whether its saver came on while the shelf, the reading screen with and
// without the screen-awake setting, the caching page and the window minimised and restored
// change what the application keeps awake. The session bus is named but cannot be reached, as on
// a plain X desktop without one. Skipped, saying why, where Xvfb is missing.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <host/WindowHost.h>
#include <ui/Application.h>
#include <ui/NavigationController.h>

#include "OnlineSources/OLSwapManageViewController.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "Shelf/HVZBookShelfVC.h"
#include "src/Reader/ReaderTestSupport.h"
#include "support/ChildServer.h"
#include "support/ScopedEnvironment.h"

// Last, and this file is built outside the unity batches: the X headers define macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

namespace screen_saver_on_x_test {

using namespace readertest;

constexpr int kSaverSeconds = 1;
constexpr const char* kWindowTitle = "Pelmaro screen saver test";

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
  // on, false when it is still off a second past its timeout. The server keeps the time itself,
  // and runs an expired timer before it answers, so a busy machine only makes the wait longer.
  bool saverComesOn() {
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
      if (info->idle >= (kSaverSeconds + 1) * 1000ul) break;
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

class ScreenSaverOnX : public ReaderTest {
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
    if (!server->hasSaverExtension()) GTEST_SKIP() << "this Xvfb has no MIT-SCREEN-SAVER extension";
    server->setSaverTimeout(kSaverSeconds);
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
  void openReading(const XRBook& book, bool screenKeptOn) {
    ReadConfigManager::sharManager().setScreenNoFade(screenKeptOn);
    ASSERT_TRUE(open(book));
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

  std::unique_ptr<testsupport::ChildServer> xvfb;
  std::string display;
  std::unique_ptr<XServerView> server;
  std::unique_ptr<testsupport::ScopedEnvironment> environment;
  std::shared_ptr<host::WindowHost> host;
  ::Window window = 0;
  std::shared_ptr<HVZBookShelfVC> shelf;
};

// Each row: a step, and whether the X server's saver is held off after it. Rows come twice in a
// row where a count left behind would show the second time.
TEST_F(ScreenSaverOnX, TheSaverIsHeldOffOnlyWhileAPageKeepsTheScreenOnAndTheWindowIsShown) {
  auto book = addOnlineBook(kMakerBook);
  showShelf();
  ui::Application::shared().launch();
  std::shared_ptr<OLSwapManageViewController> caching;
  struct Row {
    const char* name;
    std::function<void()> step;
    bool heldOff;
  };
  const std::vector<Row> rows = {
      {"the shelf", [] {}, false},
      {"reading with the screen kept on", [&] { openReading(*book, true); }, true},
      {"back to the shelf", [&] { closeReading(); }, false},
      {"reading with the screen kept on, again", [&] { openReading(*book, true); }, true},
      {"back to the shelf, again", [&] { closeReading(); }, false},
      {"reading with the screen kept on, minimised",
       [&] {
         openReading(*book, true);
         server->unmap(window);
         ASSERT_TRUE(pumpUntil(ui::ApplicationState::Background)) << "SDL reported no minimising";
       },
       false},
      {"restored",
       [&] {
         server->map(window);
         ASSERT_TRUE(pumpUntil(ui::ApplicationState::Active)) << "SDL reported no restoring";
       },
       true},
      {"minimised again",
       [&] {
         server->unmap(window);
         ASSERT_TRUE(pumpUntil(ui::ApplicationState::Background));
       },
       false},
      {"restored again",
       [&] {
         server->map(window);
         ASSERT_TRUE(pumpUntil(ui::ApplicationState::Active));
       },
       true},
      {"back to the shelf from there", [&] { closeReading(); }, false},
      {"the caching page",
       [&] {
         caching = std::make_shared<OLSwapManageViewController>();
         caching->setBPush(true);
         shelf->navController()->pushViewController(caching, false);
         runFor(0.3);
       },
       true},
      {"the caching page keeping the screen on once more",
       [&] { ui::Application::shared().setIdleTimerDisabled(true); }, true},
      {"back from the caching page",
       [&] {
         shelf->navController()->popViewControllerAnimated(false);
         runFor(0.3);
       },
       false},
      {"reading with the screen-awake setting off", [&] { openReading(*book, false); }, false},
      {"back to the shelf at last", [&] { closeReading(); }, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.step();
    if (HasFatalFailure()) return;
    EXPECT_EQ(host->screenSaverHeldOff(), row.heldOff) << "what the application asks for";
    EXPECT_EQ(server->saverComesOn(), !row.heldOff) << (row.heldOff ? "the saver came on" : "the saver is held off");
  }
}

}  // namespace screen_saver_on_x_test
