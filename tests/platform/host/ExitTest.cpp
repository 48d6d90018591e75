// The program's end, every way a run ends, each in a process of its own: in a window (SDL's
// offscreen driver) and headless, on its own and by a signal, the application leaves the
// foreground before it terminates, what leaving set going on a worker comes back first, a
// signal's run still ends by that signal (in a window SIGINT and SIGTERM are the window's close,
// status 0), and a second signal ends at once. Main-thread work that keeps coming (each task
// posting the next) holds neither the run nor the end: the signal is noticed between two of its
// tasks, and leaving keeps to its deadline.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/RunLoop.h"
#include "base/testing/TestEnvironment.h"
#include "host/Exit.h"
#include "host/HeadlessHost.h"
#include "host/Script.h"
#include "host/WindowHost.h"
#include "ui/Application.h"
#include "ui/Host.h"
#include "ui/Touch.h"
#include "ui/Window.h"

namespace exit_test {

// Says each call on stderr at once, so that the parent reads what a process did before a signal
// ended it.
void say(const std::string& what) { std::fprintf(stderr, "[%s]\n", what.c_str()); }

class Delegate : public ui::ApplicationDelegate {
 public:
  void applicationWillResignActive(ui::Application&) override { say("willResignActive"); }
  void applicationDidEnterBackground(ui::Application&) override {
    say("didEnterBackground");
    if (onBackground) onBackground();
  }
  void applicationWillTerminate(ui::Application&) override { say("willTerminate"); }
  std::function<void()> onBackground;
};

// Raises its signal (that many times; none for 0) when a finger lifts on it, as a user's Ctrl-C
// or a kill from outside arrives amid a run.
class SignalView : public ui::View {
 public:
  SignalView(int signal, int times) : View(gfx::Rect(0, 0, 100, 100)), signal_(signal), times_(times) {}
  void touchesBegan(const ui::TouchSet&, const ui::Event&) override {}
  void touchesEnded(const ui::TouchSet&, const ui::Event&) override {
    for (int i = 0; signal_ != 0 && i < times_; ++i) std::raise(signal_);
  }

 private:
  int signal_;
  int times_;
};

// Main-thread work that keeps coming, each task posting the next, as a peer's requests and what
// they set going keep coming: from the start of the run until the application is in the
// background (a server that stops taking requests then), raising the run's signal amid it, or
// without end once the application left the foreground. A feed still going after kFeedSeconds
// gives up and says so: the end never came through it.
struct Feed {
  static constexpr int kFeedSeconds = 20;
  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::now() + std::chrono::seconds(kFeedSeconds);
  bool untilBackground = true;
  int signal = 0;  // raised by the feed's 100th task (0: none)
  int tasks = 0;
};

void feedOn(const std::shared_ptr<Feed>& feed) {
  if (feed->untilBackground && ui::Application::shared().applicationState() == ui::ApplicationState::Background) return;
  if (std::chrono::steady_clock::now() > feed->until) {
    say("the feed ran out");
    return;
  }
  if (++feed->tasks == 100 && feed->signal != 0) std::raise(feed->signal);
  base::RunLoop::main().post([feed] { feedOn(feed); });
}

enum class Run { Window, Headless };
// FeedForever: from didEnterBackground on, the main thread is fed without end.
enum class OnBackground { Nothing, SignalAgain, SaveOnAWorker, FeedForever };

struct Way {
  const char* name;
  Run run;
  std::vector<int> caught;  // the signals the run catches itself (host::catchEndSignals)
  int signal;               // raised from a tap amid the run (0: none), or by the feed
  int times;
  OnBackground onBackground;
  std::function<bool(int)> status;
  ::testing::Matcher<const std::string&> said;
  bool fed = false;  // the main thread is fed until the application is in the background
};

// The run, its end and the process's exit.
[[noreturn]] void runAndEnd(const Way& way) {
  for (int signal : way.caught) host::catchEndSignals({signal});
  std::shared_ptr<host::WindowHost> window;
  std::shared_ptr<host::HeadlessHost> headless;
  if (way.run == Run::Window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    base::Clock::useVirtual(false);
    window = host::WindowHost::create({"exit", 1});
    if (!window) say("no window");
  } else {
    headless = host::HeadlessHost::install();
  }
  auto delegate = std::make_shared<Delegate>();
  if (way.onBackground == OnBackground::SignalAgain) delegate->onBackground = [] { std::raise(SIGTERM); };
  if (way.onBackground == OnBackground::FeedForever) {
    delegate->onBackground = [] {
      auto feed = std::make_shared<Feed>();
      feed->untilBackground = false;
      feedOn(feed);
    };
  }
  if (way.onBackground == OnBackground::SaveOnAWorker) {
    delegate->onBackground = [] {
      base::async(base::Queue::Default, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        base::async(base::Queue::Main, [] { say("saved"); });
      });
    };
  }
  auto& app = ui::Application::shared();
  app.setDelegate(delegate);
  app.launch({});
  auto key = std::make_shared<ui::Window>();
  key->makeKeyAndVisible();
  key->addSubview(std::make_shared<SignalView>(way.fed ? 0 : way.signal, way.times));
  if (way.fed) {
    auto feed = std::make_shared<Feed>();
    feed->signal = way.signal;
    feedOn(feed);
  }

  if (window) {
    window->handleMouse(host::WindowHost::Mouse::Down, {50, 50}, true);
    window->handleMouse(host::WindowHost::Mouse::Up, {50, 50}, false);
    int turns = 0;
    while (window->step(0.01) && ++turns < 500) {
    }
    if (turns >= 500) say("the window ran on");
  } else {
    // What follows the tap never runs once a signal asked for the end.
    auto script = host::parseScript(way.signal ? "tap 50 50\nwait 3600\nexpect 从未显示\n" : "tap 50 50\nwait 1\n");
    if (auto failed = host::runScript(*headless, script.commands)) say("script: " + failed->describe());
    if (base::Clock::now() > 3000) say("the script ran on");
  }
  say("run over");
  host::endProgram();
  say("ended");
  host::raiseEndSignal();
  std::fflush(nullptr);
  std::_Exit(0);
}

class ProgramEnd : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    ui::resetForTesting();
  }
  void TearDown() override {
    TestEnvironment::TearDown();
    ui::resetForTesting();
  }
};

TEST_F(ProgramEnd, EveryWayARunEndsLeavesTheForegroundFirstAndKeepsItsStatus) {
  using ::testing::AllOf;
  using ::testing::ContainsRegex;
  using ::testing::ExitedWithCode;
  using ::testing::HasSubstr;
  using ::testing::KilledBySignal;
  using ::testing::Not;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string inOrder =
      "\\[run over\\].*\\[willResignActive\\].*\\[didEnterBackground\\].*\\[willTerminate\\].*\\[ended\\]";
  const Way ways[] = {
      {"the window's close (SIGINT, which SDL turns into it)",
       Run::Window,
       {SIGHUP},
       SIGINT,
       1,
       OnBackground::Nothing,
       ExitedWithCode(0),
       ContainsRegex(inOrder)},
      {"SIGTERM in a window",
       Run::Window,
       {SIGHUP},
       SIGTERM,
       1,
       OnBackground::Nothing,
       ExitedWithCode(0),
       ContainsRegex(inOrder)},
      {"SIGHUP in a window",
       Run::Window,
       {SIGHUP},
       SIGHUP,
       1,
       OnBackground::Nothing,
       KilledBySignal(SIGHUP),
       ContainsRegex(inOrder)},
      {"the end of a headless script",
       Run::Headless,
       {SIGINT, SIGTERM, SIGHUP},
       0,
       0,
       OnBackground::Nothing,
       ExitedWithCode(0),
       ContainsRegex(inOrder)},
      {"SIGINT amid a headless script",
       Run::Headless,
       {SIGINT, SIGTERM, SIGHUP},
       SIGINT,
       1,
       OnBackground::Nothing,
       KilledBySignal(SIGINT),
       AllOf(ContainsRegex(inOrder), Not(HasSubstr("ran on")), Not(HasSubstr("script:")))},
      {"SIGTERM amid a headless script",
       Run::Headless,
       {SIGINT, SIGTERM, SIGHUP},
       SIGTERM,
       1,
       OnBackground::Nothing,
       KilledBySignal(SIGTERM),
       AllOf(ContainsRegex(inOrder), Not(HasSubstr("ran on")), Not(HasSubstr("script:")))},
      {"SIGHUP amid a headless script",
       Run::Headless,
       {SIGINT, SIGTERM, SIGHUP},
       SIGHUP,
       1,
       OnBackground::Nothing,
       KilledBySignal(SIGHUP),
       AllOf(ContainsRegex(inOrder), Not(HasSubstr("ran on")), Not(HasSubstr("script:")))},
      {"what leaving sets going on a worker comes back before the end",
       Run::Headless,
       {SIGTERM},
       SIGTERM,
       1,
       OnBackground::SaveOnAWorker,
       KilledBySignal(SIGTERM),
       ContainsRegex("\\[didEnterBackground\\].*\\[saved\\].*\\[willTerminate\\]")},
      {"a second signal before the end begins ends at once",
       Run::Headless,
       {SIGTERM},
       SIGTERM,
       2,
       OnBackground::Nothing,
       KilledBySignal(SIGTERM),
       Not(HasSubstr("willResignActive"))},
      {"a signal during the end ends at once",
       Run::Headless,
       {SIGTERM},
       SIGTERM,
       1,
       OnBackground::SignalAgain,
       KilledBySignal(SIGTERM),
       AllOf(HasSubstr("[didEnterBackground]"), Not(HasSubstr("willTerminate")))},
      {"SIGTERM in a window while the main thread is fed without pause",
       Run::Window,
       {SIGHUP},
       SIGTERM,
       1,
       OnBackground::Nothing,
       ExitedWithCode(0),
       AllOf(ContainsRegex(inOrder), Not(HasSubstr("ran out")), Not(HasSubstr("ran on"))),
       true},
      {"SIGTERM amid a headless script while the main thread is fed without pause",
       Run::Headless,
       {SIGINT, SIGTERM, SIGHUP},
       SIGTERM,
       1,
       OnBackground::Nothing,
       KilledBySignal(SIGTERM),
       AllOf(ContainsRegex(inOrder), Not(HasSubstr("ran out")), Not(HasSubstr("ran on")), Not(HasSubstr("script:"))),
       true},
      {"leaving that is fed without end keeps to its deadline",
       Run::Headless,
       {SIGINT, SIGTERM, SIGHUP},
       0,
       0,
       OnBackground::FeedForever,
       ExitedWithCode(0),
       AllOf(ContainsRegex(inOrder), HasSubstr("still busy"), Not(HasSubstr("ran out")))},
      {"a signal during the end of a window's close ends at once",
       Run::Window,
       {SIGHUP},
       SIGINT,
       1,
       OnBackground::SignalAgain,
       KilledBySignal(SIGTERM),
       AllOf(HasSubstr("[didEnterBackground]"), Not(HasSubstr("willTerminate")))},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    EXPECT_EXIT(runAndEnd(way), way.status, way.said);
  }
}

}  // namespace exit_test
