// The hosts: life-cycle events in order as the host sends them, PNG rendering without a
// display, and the SDL window host (on SDL's offscreen driver) turning mouse input into
// touches, rendering only when something changed, waiting for events while minimised and holding
// the screen saver off only while the application keeps the screen awake.
#include <gtest/gtest.h>
#include <cstdlib>

#include "gfx/FontRegistry.h"
#include "host/HeadlessHost.h"
#include "host/WindowHost.h"
#include "ui/Application.h"
#include "ui/Host.h"
#include "ui/Screen.h"
#include "ui/Touch.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "base/testing/TestEnvironment.h"
#include "support/IsolatedFontSet.h"
#include "support/ScopedEnvironment.h"

namespace {

class HostTest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ui::resetForTesting();
  }
  void TearDown() override {
    window.reset();
    TestEnvironment::TearDown();
    ui::resetForTesting();
  }
  std::shared_ptr<ui::Window> makeWindow() {
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(gfx::Color::white());
    window->makeKeyAndVisible();
    return window;
  }
  std::shared_ptr<ui::Window> window;
};

class RecordingDelegate : public ui::ApplicationDelegate {
 public:
  bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ui::LaunchOptions& o) override {
    log.push_back(o.url ? "launch:" + *o.url : "launch");
    return true;
  }
  void applicationWillResignActive(ui::Application& a) override { note("willResignActive", a); }
  void applicationDidBecomeActive(ui::Application& a) override { note("didBecomeActive", a); }
  void applicationDidEnterBackground(ui::Application& a) override { note("didEnterBackground", a); }
  void applicationWillEnterForeground(ui::Application& a) override { note("willEnterForeground", a); }
  void applicationWillTerminate(ui::Application& a) override { note("willTerminate", a); }
  void note(const std::string& what, ui::Application& app) {
    const char* state = app.applicationState() == ui::ApplicationState::Active       ? "active"
                        : app.applicationState() == ui::ApplicationState::Background ? "background"
                                                                                     : "inactive";
    log.push_back(what + "/" + state);
  }
  std::vector<std::string> log;
};

TEST_F(HostTest, LifeCycleEventsArriveInOrderAsTheHostSendsThem) {
  auto host = host::HeadlessHost::install();
  auto delegate = std::make_shared<RecordingDelegate>();
  auto& app = ui::Application::shared();
  app.setDelegate(delegate);
  ui::LaunchOptions options;
  options.url = "file:///tmp/book.txt";
  app.launch(options);
  host->enterBackground();
  host->enterBackground();  // twice: nothing more
  host->enterForeground();
  app.terminate();
  app.terminate();
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"launch:file:///tmp/book.txt", "didBecomeActive/active",
                                                     "willResignActive/inactive", "didEnterBackground/background",
                                                     "willEnterForeground/inactive", "didBecomeActive/active",
                                                     "willTerminate/active"}));
}

TEST_F(HostTest, HeadlessHostRendersTheKeyWindowToPng) {
  auto host = host::HeadlessHost::install(ui::ScreenProfile::Phone320x480);
  auto w = makeWindow();
  auto box = std::make_shared<ui::View>(gfx::Rect(10, 10, 50, 50));
  box->setBackgroundColor(gfx::Color::red());
  w->addSubview(box);
  EXPECT_TRUE(host->needsRedraw());
  auto path = outputDir() / "host-headless.png";
  ASSERT_TRUE(host->writePng(path));
  EXPECT_FALSE(host->needsRedraw());
  gfx::Image image = gfx::Image::fromFile(path, 2);
  ASSERT_FALSE(image.isEmpty());
  EXPECT_EQ(image.pixelWidth(), 640);
  EXPECT_EQ(image.pixelHeight(), 960);
  EXPECT_TRUE(image.pixelColor(60, 60).nearlyEquals(gfx::Color::red()));
  EXPECT_TRUE(image.pixelColor(200, 200).nearlyEquals(gfx::Color::white()));
}

TEST_F(HostTest, HeadlessHostWithoutAKeyWindowRendersNothing) {
  auto host = host::HeadlessHost::install();
  expectErrorLog("no key window");
  EXPECT_TRUE(host->render().isEmpty());
}

// A view a finger can drag around.
class DraggableView : public ui::View {
 public:
  using View::View;
  void touchesMoved(const ui::TouchSet& touches, const ui::Event&) override {
    auto t = ui::anyTouch(touches);
    gfx::Point now = t->locationInView(superview().get());
    gfx::Point before = t->previousLocationInView(superview().get());
    setCenter({center().x + now.x - before.x, center().y + now.y - before.y});
    ++moves;
  }
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override { ++began; }
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override { ++ended; }
  int began = 0, moves = 0, ended = 0;
};

class TextSink : public ui::View {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  void insertText(const std::string& t) override { text += t; }
  void deleteBackward() override {
    if (!text.empty()) text.pop_back();
  }
  std::string text;
};

TEST_F(HostTest, WindowHostTurnsMouseDragsIntoTouchesAndRendersOnlyChanges) {
  // SDL's offscreen driver, with its software renderer drawing into the driver's own framebuffer:
  // otherwise SDL loads the system's GL driver (Mesa) for the window and unloads it when the host
  // ends, and the memory Mesa keeps for the life of the process then shows as leaked from unloaded
  // code (which no suppression can name). What the test checks (touches, drawing only on change,
  // text) is the host's, not the GL path's.
  const testsupport::ScopedEnvironment offscreen{
      {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
  auto host = host::WindowHost::create({"test", 1});
  ASSERT_TRUE(host);
  EXPECT_EQ(host->videoDriver(), "offscreen");
  auto w = makeWindow();
  auto view = std::make_shared<DraggableView>(gfx::Rect(100, 100, 80, 80));
  view->setBackgroundColor(gfx::Color::blue());
  w->addSubview(view);
  host->step(0);
  const int afterFirst = host->renderCount();
  EXPECT_GE(afterFirst, 1);
  host->step(0);
  host->step(0);
  EXPECT_EQ(host->renderCount(), afterFirst) << "nothing changed, nothing drawn";

  host->handleMouse(host::WindowHost::Mouse::Down, {140, 140}, true);
  host->handleMouse(host::WindowHost::Mouse::Move, {160, 150}, true);
  host->handleMouse(host::WindowHost::Mouse::Move, {180, 160}, true);
  host->handleMouse(host::WindowHost::Mouse::Up, {180, 160}, false);
  EXPECT_EQ(view->began, 1);
  EXPECT_EQ(view->moves, 2);
  EXPECT_EQ(view->ended, 1);
  EXPECT_EQ(view->frame(), gfx::Rect(140, 120, 80, 80));
  host->step(0);
  EXPECT_EQ(host->renderCount(), afterFirst + 1);

  // A move without the button down is no touch.
  host->handleMouse(host::WindowHost::Mouse::Move, {10, 10}, false);
  EXPECT_EQ(view->moves, 2);

  // The wheel is a short drag at the pointer: one notch down moves the content 40 points.
  host->handleWheel(0, -1, {180, 160});
  EXPECT_EQ(view->frame(), gfx::Rect(140, 80, 80, 80));
  EXPECT_EQ(w->touchesInFlight(), 0);

  // Typed text and Backspace go to the first responder.
  auto input = std::make_shared<TextSink>();
  w->addSubview(input);
  ASSERT_TRUE(input->becomeFirstResponder());
  host->handleText("书");
  host->handleText("a");
  host->handleBackspace();
  EXPECT_EQ(input->text, "书");
}

// Each row: what a step finds, and how long it waits for window events. A minimised window is not
// drawn, so only tasks and timers may cut its wait short: a redraw left pending there, or an
// animation, once kept the loop from ever waiting.
TEST(WindowHostStep, WaitsForEventsUnlessThereIsWorkItCanDo) {
  using State = host::WindowHost::StepState;
  struct Row {
    const char* name;
    State state;
    double wait;
  };
  const std::vector<Row> rows = {
      {"shown, idle", {0.05, false, false, false, false, -1}, 0.05},
      {"shown, a redraw pending", {0.05, false, true, false, false, -1}, 0},
      {"shown, an animation running", {0.05, false, false, true, false, -1}, 0},
      {"shown, a timer due sooner", {0.05, false, false, false, false, 0.02}, 0.02},
      {"shown, a task ready", {0.05, false, false, false, true, -1}, 0},
      {"minimised, idle", {0.05, true, false, false, false, -1}, 0.05},
      {"minimised, a redraw pending", {0.05, true, true, false, false, -1}, 0.05},
      {"minimised, an animation running", {0.05, true, false, true, false, -1}, 0.05},
      {"minimised, a redraw pending and an animation running", {0.5, true, true, true, false, -1}, 0.5},
      {"minimised, an animation ending on its timer", {0.05, true, true, true, false, 0.03}, 0.03},
      {"minimised, a task ready", {0.05, true, true, true, true, -1}, 0},
      {"minimised, a timer due now", {0.05, true, false, false, false, 0}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(host::WindowHost::stepWait(row.state), row.wait);
  }
}

TEST_F(HostTest, WindowHostHoldsTheScreenSaverOffOnlyWhileTheApplicationKeepsTheScreenAwake) {
  // As above: no GL driver loaded and unloaded. What the X server sees of the hold is tested on
  // Xvfb (tests/src/Reader/ScreenSaverOnXTest.cpp).
  const testsupport::ScopedEnvironment offscreen{
      {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
  auto& app = ui::Application::shared();
  app.setIdleTimerDisabled(true);
  auto host = host::WindowHost::create({"test", 1});
  ASSERT_TRUE(host);
  EXPECT_FALSE(host->screenSaverHeldOff()) << "not launched: nothing held";
  app.launch();
  EXPECT_TRUE(host->screenSaverHeldOff());
  app.enterBackground();
  EXPECT_FALSE(host->screenSaverHeldOff()) << "minimised";
  app.enterForeground();
  EXPECT_TRUE(host->screenSaverHeldOff());
  app.setIdleTimerDisabled(false);
  EXPECT_FALSE(host->screenSaverHeldOff());
}

}  // namespace
