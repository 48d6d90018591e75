// Scripted sessions of the headless host: what the parser takes and refuses (naming the
// line), and a session played against a window: a tap, a drag held across commands with a
// picture taken mid-drag, typing, and the life-cycle events.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/FontRegistry.h"
#include "gfx/Image.h"
#include "host/HeadlessHost.h"
#include "host/Script.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/Touch.h"
#include "ui/Window.h"

namespace {

using Kind = host::ScriptCommand::Kind;

TEST(Script, ParsesEveryCommandWithItsNumbersAndText) {
  const auto parsed = host::parseScript(
      "# a session\n"
      "\n"
      "tap 10 20.5\n"
      "  drag 1 2 3 4\n"
      "drag 1 2 3 4 0.5\n"
      "longpress 5 6\n"
      "longpress 5 6 2\n"
      "down 7 8\n"
      "move 9 10\n"
      "move 9 10 0.25\n"
      "up\n"
      "type 你好 world  \n"
      "wait 1.5\n"
      "background\n"
      "foreground\n"
      "shot out/a b.png\n"
      "key return\n"
      "key   backspace \n");
  ASSERT_FALSE(parsed.error) << parsed.error->describe();
  struct Want {
    Kind kind;
    std::vector<double> numbers;
    std::string text;
    int line;
  };
  const std::vector<Want> want = {
      {Kind::Tap, {10, 20.5}, "", 3},     {Kind::Drag, {1, 2, 3, 4}, "", 4},   {Kind::Drag, {1, 2, 3, 4, 0.5}, "", 5},
      {Kind::LongPress, {5, 6}, "", 6},   {Kind::LongPress, {5, 6, 2}, "", 7}, {Kind::Down, {7, 8}, "", 8},
      {Kind::Move, {9, 10}, "", 9},       {Kind::Move, {9, 10, 0.25}, "", 10}, {Kind::Up, {}, "", 11},
      {Kind::Type, {}, "你好 world", 12}, {Kind::Wait, {1.5}, "", 13},         {Kind::Background, {}, "", 14},
      {Kind::Foreground, {}, "", 15},     {Kind::Shot, {}, "out/a b.png", 16}, {Kind::Key, {}, "return", 17},
      {Kind::Key, {}, "backspace", 18},
  };
  ASSERT_EQ(parsed.commands.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parsed.commands[i].kind, want[i].kind);
    EXPECT_EQ(parsed.commands[i].numbers, want[i].numbers);
    EXPECT_EQ(parsed.commands[i].text, want[i].text);
    EXPECT_EQ(parsed.commands[i].line, want[i].line);
  }
}

TEST(Script, RefusesBadLinesNamingThem) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"tap 1 2\npinch 3 4\n", "line 2: unknown command \"pinch\""},
      {"tap 1\n", "line 1: expected \"tap X Y\""},
      {"tap 1 2 3\n", "line 1: expected \"tap X Y\""},
      {"drag 1 2 3\n", "line 1: expected \"drag X Y X Y [SECONDS]\""},
      {"\n\ntap 1 x\n", "line 3: \"x\" is not a number"},
      {"tap 1 2px\n", "line 1: \"2px\" is not a number"},
      {"tap nan 2\n", "line 1: \"nan\" is not a number"},
      {"wait\n", "line 1: expected \"wait SECONDS\""},
      {"wait -1\n", "line 1: \"-1\" seconds cannot be negative"},
      {"longpress 1 2 -3\n", "line 1: \"-3\" seconds cannot be negative"},
      {"wait 1e300\n", "line 1: \"1e300\" seconds are more than an hour"},
      {"down 1 1\nmove 2 2 1e300\n", "line 2: \"1e300\" seconds are more than an hour"},
      {"drag 1 2 3 4 3600.5\n", "line 1: \"3600.5\" seconds are more than an hour"},
      {"up now\n", "line 1: expected \"up\""},
      {"shot\n", "line 1: shot needs a file"},
      {"type   \n", "line 1: type needs text"},
      {"Tap 1 2\n", "line 1: unknown command \"Tap\""},
      {"key\n", "line 1: key needs a key (return or backspace)"},
      {"key enter\n", "line 1: unknown key \"enter\" (return or backspace)"},
      {"key return now\n", "line 1: unknown key \"return now\" (return or backspace)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto parsed = host::parseScript(c.script);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->describe(), c.error);
    EXPECT_TRUE(parsed.commands.empty());  // nothing of a bad script runs
  }
}

// A NUL ends no line early: the line is refused. What an error line quotes of the script is cut
// and escaped: a line of megabytes, or one that would drive the terminal, is not echoed as it is.
TEST(Script, RefusesANulAndQuotesTheScriptCutAndEscaped) {
  using namespace std::string_literals;
  const std::string longNumber(10u << 20, '1');
  struct Case {
    std::string script;
    std::string error;
  };
  const Case cases[] = {
      {"tap 10 10\0junk\n"s, "line 1: holds a NUL byte (a script is text)"},
      {"wait 1\nshot a.png\0.txt\n"s, "line 2: holds a NUL byte (a script is text)"},
      {"# a comment\0\n"s, "line 1: holds a NUL byte (a script is text)"},
      {"tap 1 " + longNumber + "\n", "line 1: \"" + std::string(100, '1') + "... (10485760 bytes)\" is not a number"},
      {"frob\x1b]0;title\x07 1\n", "line 1: unknown command \"frob\\x1B]0;title\\x07\""},
      {"tap 1 \x1b[2J\n", "line 1: \"\\x1B[2J\" is not a number"},
      {"key \xc2\x9b"
       "31m\n",
       "line 1: unknown key \"\\xC2\\x9B31m\" (return or backspace)"},
      {"wait \xff\xe4\xb8\n", "line 1: \"\\xFF\\xE4\\xB8\" is not a number"},
      {"点击 1 2\n", "line 1: unknown command \"点击\""},
      {"tap a\\x1B 2\n", "line 1: \"a\\\\x1B\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const auto parsed = host::parseScript(c.script);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->describe(), c.error);
    EXPECT_TRUE(parsed.commands.empty());
  }
}

// A script file is read only when it is a regular file of at most 1 MiB: a device would be read
// until memory runs out, a pipe without a writer waited on for ever.
class ScriptFile : public base::testing::TestEnvironment {};

TEST_F(ScriptFile, LoadsOnlyARegularFileOfAtMostOneMebibyte) {
  const auto dir = home() / "script-files";
  std::filesystem::create_directories(dir);
  const auto fifo = dir / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // The bound exactly (a command, then a comment) is a script; a byte more is not.
  std::string whole = "wait 1\n";
  whole += std::string(host::kMaxScriptBytes - whole.size() - 1, '#') + "\n";
  ASSERT_EQ(whole.size(), host::kMaxScriptBytes);
  ASSERT_TRUE(base::writeFile(dir / "whole.txt", whole));
  ASSERT_TRUE(base::writeFile(dir / "over.txt", whole + "\n"));
  struct Case {
    std::filesystem::path path;
    std::string error;  // empty: loaded
  };
  const Case cases[] = {
      {dir / "whole.txt", ""},
      {dir / "over.txt", "over 1 MiB (a script holds at most 1 MiB)"},
      {"/dev/zero", "not a regular file (a pipe, a device or a socket)"},
      {fifo, "not a regular file (a pipe, a device or a socket)"},
      {dir, "not a regular file (a pipe, a device or a socket)"},
      {dir / "none.txt", "cannot read it (No such file or directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    const auto loaded = host::loadScriptFile(c.path);
    if (c.error.empty()) {
      ASSERT_FALSE(loaded.error) << loaded.error->describe();
      ASSERT_EQ(loaded.commands.size(), 1u);
      EXPECT_EQ(loaded.commands[0].kind, Kind::Wait);
    } else {
      ASSERT_TRUE(loaded.error);
      EXPECT_EQ(loaded.error->describe(), c.error);
    }
  }
}

// A view that notes where the finger is.
class Pad : public ui::View {
 public:
  using View::View;
  void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { note("began", t); }
  void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { note("moved", t); }
  void touchesEnded(const ui::TouchSet& t, const ui::Event&) override {
    note("ended", t);
    if (onEnded) onEnded();
  }
  void note(const std::string& what, const ui::TouchSet& touches) {
    auto p = ui::anyTouch(touches)->locationInView(this);
    if (what == "moved") {
      ++moves;
      last = p;
      return;
    }
    events.push_back(what + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  std::function<void()> onEnded;
  std::vector<std::string> events;
  int moves = 0;
  gfx::Point last;
};

class ScriptSession : public base::testing::TestEnvironment {
 protected:
  void SetUp() override {
    TestEnvironment::SetUp();
    gfx::FontRegistry::useIsolatedFontSet();
    ui::resetForTesting();
    host = host::HeadlessHost::install();
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(gfx::Color::white());
    window->makeKeyAndVisible();
    pad = std::make_shared<Pad>(gfx::Rect(0, 0, 375, 300));
    pad->setBackgroundColor(gfx::Color::fromRGBA8(0xee, 0xee, 0xff));
    window->addSubview(pad);
    field = std::make_shared<ui::TextField>(gfx::Rect(20, 400, 300, 40));
    window->addSubview(field);
    ui::Application::shared().launch({});
  }
  void TearDown() override {
    window.reset();
    TestEnvironment::TearDown();
    ui::resetForTesting();
  }
  std::optional<host::ScriptError> play(const std::string& text) {
    auto parsed = host::parseScript(text);
    if (parsed.error) return parsed.error;
    return host::runScript(*host, parsed.commands);
  }

  std::shared_ptr<host::HeadlessHost> host;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<Pad> pad;
  std::shared_ptr<ui::TextField> field;
};

TEST_F(ScriptSession, PlaysTouchesTextAndLifeCycleInOrder) {
  const auto mid = outputDir() / "script-mid-drag.png";
  const double before = base::Clock::now();
  auto failed = play(
      "tap 10 20\n"
      "down 100 100\n"
      "move 200 150 0.5\n"
      "shot " +
      mid.string() +
      "\n"
      "up\n"
      "wait 2\n"
      "background\n"
      "foreground\n");
  ASSERT_FALSE(failed) << failed->describe();
  EXPECT_EQ(pad->events, (std::vector<std::string>{"began 10,20", "ended 10,20", "began 100,100", "ended 200,150"}));
  EXPECT_GE(pad->moves, 10);  // an even glide, not a jump
  EXPECT_EQ(int(pad->last.x), 200);
  EXPECT_GE(base::Clock::now() - before, 2.5);  // the virtual clock ran through the waits
  EXPECT_TRUE(base::fileExists(mid));
  EXPECT_EQ(ui::Application::shared().applicationState(), ui::ApplicationState::Active);

  // Text goes to the first responder.
  field->becomeFirstResponder();
  failed = play("type 山海 行记\n");
  ASSERT_FALSE(failed) << failed->describe();
  EXPECT_EQ(field->text(), "山海 行记");

  // The keys: backspace takes the last character, return submits the field (it resigns).
  int returns = 0;
  field->addAction(ui::ControlEventEditingDidEndOnExit, [&returns](ui::Control&, const ui::Event*) { ++returns; });
  failed = play("key backspace\nkey return\n");
  ASSERT_FALSE(failed) << failed->describe();
  EXPECT_EQ(field->text(), "山海 行");
  EXPECT_EQ(returns, 1);
}

TEST_F(ScriptSession, APacedSessionKeepsToItsLengthWhileAWorkerWaitsAfterATap) {
  // The tap sets a worker going that waits 3 s for a server; the session is 5 s long. Paced
  // (a headless run of the program), the wait after the touch counts against the session's
  // waits: it used to stop the clock and add its real time to the run (8 s in all). The bounds
  // leave a busy machine 2 s.
  host->setPaced(true);
  std::atomic<bool> answered{false};
  pad->onEnded = [&answered] {
    base::async(base::Queue::Default, [&answered] {
      std::this_thread::sleep_for(std::chrono::milliseconds(3000));
      base::postOnMain([&answered] { answered = true; });
    });
  };
  const double before = base::Clock::now();
  const auto realBefore = std::chrono::steady_clock::now();
  auto failed = play("tap 10 20\nwait 5\n");
  ASSERT_FALSE(failed) << failed->describe();
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - realBefore).count();
  EXPECT_TRUE(answered.load()) << "the touch's work ran to its end";
  const double virtualSpent = base::Clock::now() - before;
  EXPECT_GE(virtualSpent, 5.0);
  EXPECT_LT(virtualSpent, 5.5);
  EXPECT_LT(real, 7.5) << "the run took " << real << " s for a 5 s session";
}

TEST_F(ScriptSession, ShotWritesIntoARegularFileAndRefusesAnythingElse) {
  const auto dir = outputDir() / "shot-targets";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Through a link the link stays, and the regular file it names is replaced by the picture
  // (written beside it and renamed), keeping its permission bits; another name of the older file
  // (a hard link) keeps the older picture.
  const auto file = dir / "old.png";
  base::writeFile(file, "old");
  ::chmod(file.c_str(), 0640);
  std::filesystem::create_hard_link(file, dir / "other-name.png");
  std::filesystem::create_symlink(file, dir / "link.png");
  auto failed = play("shot " + (dir / "link.png").string() + "\n");
  ASSERT_FALSE(failed) << failed->describe();
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
  EXPECT_FALSE(gfx::Image::fromFile(file, 2).isEmpty());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(base::readFile(dir / "other-name.png"), std::optional<std::string>("old"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 3)
      << "a temporary was left";

  // A pipe, a device node and a folder stay what they are; the session's error says why.
  const auto fifo = dir / "pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    std::filesystem::path path;
    std::filesystem::file_type type;
    const char* why;
  };
  const char* notRegular = "not a regular file (a pipe, a device or a socket)";
  for (const Case& c : {Case{fifo, std::filesystem::file_type::fifo, notRegular},
                        Case{"/dev/null", std::filesystem::file_type::character, notRegular},
                        Case{dir, std::filesystem::file_type::directory, "a folder, not a file"}}) {
    SCOPED_TRACE(c.path.string());
    failed = play("shot " + c.path.string() + "\n");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->describe(), "line 1: could not write the picture " + c.path.string() + ": " + c.why);
    EXPECT_EQ(std::filesystem::symlink_status(c.path).type(), c.type);
  }
}

TEST_F(ScriptSession, StopsAtTheFirstCommandThatCannotRun) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"tap 50 60\nup\ntap 70 80\n", "line 2: up without a finger down"},
      {"move 5 5\n", "line 1: move without a finger down"},
      {"type 字\n", "line 1: nothing on screen takes text"},
      {"key return\n", "line 1: nothing on screen takes the key return"},
      {"shot /dev/null/x.png\n", "line 1: could not write the picture /dev/null/x.png: /dev/null is not a folder"},
      {"down 1 1\ndown 2 2\n", "line 2: a finger is already down"},  // last: it leaves the finger down
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    pad->events.clear();
    field->resignFirstResponder();
    auto failed = play(c.script);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->describe(), c.error);
    if (&c == &cases[0]) {
      // It ran its tap and stopped before the last one.
      EXPECT_EQ(pad->events, (std::vector<std::string>{"began 50,60", "ended 50,60"}));
    }
  }
}

}  // namespace

// expect looks only at what a person would see: a hidden view, a transparent one or one moved
// off the window does not count, and the failure names the line.
TEST_F(ScriptSession, ExpectChecksTextOnScreen) {
  auto label = std::make_shared<ui::Button>(gfx::Rect(20, 320, 200, 40));
  label->setTitle("继续阅读 12.5%");
  window->addSubview(label);
  auto hidden = std::make_shared<ui::Button>(gfx::Rect(20, 460, 200, 40));
  hidden->setTitle("书架编辑");
  hidden->setHidden(true);
  window->addSubview(hidden);
  auto away = std::make_shared<ui::Button>(gfx::Rect(400, 320, 200, 40));
  away->setTitle("窗外");
  window->addSubview(away);

  auto failed = play("expect 继续阅读\nexpect \" 12.5%\"\nexpect-not 书架编辑\nexpect-not 窗外\n");
  ASSERT_FALSE(failed) << failed->describe();

  failed = play("wait 0.1\nexpect 书架编辑\n");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->describe(), "line 2: nothing on screen shows \"书架编辑\"");
  failed = play("expect-not 继续\n");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->describe(), "line 1: the screen shows \"继续\"");

  hidden->setHidden(false);
  label->setAlpha(0);
  failed = play("expect 书架编辑\nexpect-not 继续阅读\n");
  ASSERT_FALSE(failed) << failed->describe();

  const auto parsed = host::parseScript("expect\n");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(parsed.error->describe(), "line 1: expect needs text");
}
