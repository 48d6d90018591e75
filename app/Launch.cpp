#include "Launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "Shell/AppDelegate.h"
#include "Shell/Registration.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "gfx/FontRegistry.h"
#include "host/Exit.h"
#include "host/HeadlessHost.h"
#include "host/Script.h"
#include "host/WindowHost.h"
#include "svc/Push.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/Window.h"

namespace launch {
namespace {

namespace fs = std::filesystem;

// The screen's bounds: its sides in points and its scale.
constexpr double kMinSide = 100, kMaxSide = 4000, kMinScale = 1, kMaxScale = 4;
constexpr double kMaxRunSeconds = 3600;

// A number written whole ("2", "0.5", "1e3"): no sign, nothing after it, finite.
std::optional<double> decimal(std::string_view text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "WxH" or "WxH@SCALE" (scale 2 when left out), within the screen's bounds; else what is wrong.
std::optional<std::string> parseSize(const std::string& text, gfx::Size& size, double& scale) {
  const std::string_view t(text);
  const size_t x = t.find_first_of("xX");
  const size_t at = t.find('@');
  std::optional<double> w, h, s = 2;
  if (x != std::string_view::npos && (at == std::string_view::npos || at > x)) {
    w = decimal(t.substr(0, x));
    h = decimal(t.substr(x + 1, at == std::string_view::npos ? std::string_view::npos : at - x - 1));
    if (at != std::string_view::npos) s = decimal(t.substr(at + 1));
  }
  if (!w || !h || !s) return "--size " + text + ": not WxH or WxH@SCALE (as 375x667@2)";
  if (*w < kMinSide || *h < kMinSide || *w > kMaxSide || *h > kMaxSide || *s < kMinScale || *s > kMaxScale)
    return "--size " + text + ": the width and height are 100 to 4000 points, the scale 1 to 4";
  size = {*w, *h};
  scale = *s;
  return std::nullopt;
}

std::string errnoText(int error) { return std::strerror(error); }

// Why `folder` cannot be a folder the program writes in, or nullopt: it is a folder this user can
// write in, or can be made (the nearest of its parents that exists is such a folder). Names the
// part of the path that is wrong, unless that is `subject` itself.
std::optional<std::string> unusableFolder(const fs::path& folder, const fs::path& subject) {
  for (fs::path at = folder;; at = at.parent_path()) {
    const bool itself = at == subject;
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return itself ? std::string("not a folder") : at.string() + " is not a folder";
      if (::access(at.c_str(), W_OK | X_OK) != 0) {
        const std::string why = " (" + errnoText(errno) + ")";
        return (itself ? std::string("cannot write in it") : "cannot make it in " + at.string()) + why;
      }
      return std::nullopt;
    }
    // A missing part, or a file where a folder should be: look further up.
    const int error = errno;
    if (error != ENOENT && error != ENOTDIR) return "cannot reach " + at.string() + " (" + errnoText(error) + ")";
    if (at == at.parent_path()) return "cannot reach " + at.string();
  }
}

// Why a picture cannot be written at `file`, or nullopt: a regular file this user can write, or a
// name in a folder that exists or can be made.
std::optional<std::string> unwritableFile(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::string("a folder, not a file");
    if (!S_ISREG(st.st_mode)) return std::string("not a regular file (a pipe, a device or a socket)");
    if (::access(file.c_str(), W_OK) != 0) {
      const int error = errno;
      return "cannot write it (" + errnoText(error) + ")";
    }
    return std::nullopt;
  }
  const int error = errno;
  if (error != ENOENT && error != ENOTDIR) return "cannot reach it (" + errnoText(error) + ")";
  std::error_code ec;
  const fs::path whole = fs::absolute(file, ec);
  if (ec) return "cannot resolve it: " + ec.message();
  return unusableFolder(whole.parent_path(), whole);
}

// Why a file to be read cannot be, before reading it: missing, or a folder.
std::optional<std::string> unreadableFile(const fs::path& file) {
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (!fs::exists(status)) return std::string("no such file");
  if (fs::is_directory(status)) return std::string("a folder, not a file");
  return std::nullopt;
}

// The data folder: --home, else the one the environment names.
fs::path dataFolder(const Options& o) {
  const fs::path folder = o.home ? fs::path(*o.home) : base::Sandbox::home();
  std::error_code ec;
  auto absolute = fs::absolute(folder, ec);
  return ec ? folder : absolute;
}

std::string fileURL(const std::string& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return "file://" + (ec ? path : absolute.string());
}

// The file descriptor a benchmark reads this run's figures from (the setting "bench_report_fd",
// PELMARO_BENCH_REPORT_FD), else -1: a headless run then draws its first frame as soon as the
// application has launched and reports when that was, and reports its resident memory at the end.
int benchReportFd() {
  const double fd = base::Settings::number("bench_report_fd", -1);
  return fd >= 0 && fd < 1024 ? static_cast<int>(fd) : -1;
}

void benchReport(int fd, const std::string& name, long long value) {
  if (fd < 0) return;
  const std::string line = name + " " + std::to_string(value) + "\n";
  [[maybe_unused]] ssize_t n = ::write(fd, line.data(), line.size());
}

long long monotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

const char* const kUsage =
    "[--home DIR] [--size WxH@SCALE] [--screenshot FILE] [--run-seconds N] [--input FILE] [--push FILE] [FILE]";

const char* const kOptionsHelp =
    "  --home DIR           the data folder, made when missing (else $PELMARO_HOME, else\n"
    "                       $XDG_DATA_HOME/pelmaro, else ~/.local/share/pelmaro)\n"
    "  --size WxH@SCALE     the screen in points and its scale (375x667@2 by default): width and\n"
    "                       height 100 to 4000, scale 1 to 4; a shorter side of 768 or more is a pad\n"
    "  --screenshot FILE    run headless on a virtual clock until start-up has settled, then write\n"
    "                       the window as PNG into FILE (a regular file; folders are made)\n"
    "  --run-seconds N      run N seconds of that clock (0 to 3600) in place of waiting for\n"
    "                       start-up to settle\n"
    "  --input FILE         run headless and play the script in FILE once start-up has settled,\n"
    "                       a command a line (tap X Y, drag, type TEXT, wait S, shot FILE, expect\n"
    "                       TEXT, ...; the README lists them)\n"
    "  --push FILE          deliver the JSON push payload in FILE, at launch or as the setting\n"
    "                       push_delivery says (launch, active, background)\n"
    "  FILE                 a file handed over by another application (this edition does not open\n"
    "                       it, and says so)\n"
    "  -h, --help           this help\n"
    "Without --screenshot or --input a window opens (it needs a display: DISPLAY or\n"
    "WAYLAND_DISPLAY). Any setting of settings.json in the data folder can be overridden by the\n"
    "environment variable PELMARO_<KEY>.\n";

std::optional<std::string> parseOptions(int argc, char** argv, Options& o, const std::function<bool(int& i)>& extra) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (extra) {
      const int at = i;
      if (extra(i)) {
        if (i >= argc) return a + " needs a value (--help lists the options)";
        continue;
      }
      i = at;
    }
    auto value = [&](std::optional<std::string>& into) -> bool {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool given = true;
    if (a == "-h" || a == "--help")
      o.help = true;
    else if (a == "--home")
      given = value(o.home);
    else if (a == "--size")
      given = value(o.size);
    else if (a == "--screenshot")
      given = value(o.screenshot);
    else if (a == "--push")
      given = value(o.push);
    else if (a == "--input")
      given = value(o.input);
    else if (a == "--run-seconds") {
      std::optional<std::string> text;
      given = value(text);
      if (given) {
        auto seconds = decimal(*text);
        if (!seconds) return "--run-seconds " + *text + ": not a number of seconds";
        if (*seconds > kMaxRunSeconds) return "--run-seconds " + *text + ": at most 3600 seconds";
        o.runSeconds = *seconds;
      }
    } else if (a.size() > 1 && a[0] == '-')
      return a + ": no such option (--help lists the options)";
    else if (!o.file)
      o.file = a;
    else
      return a + ": one FILE only (" + *o.file + " is the first)";
    if (!given) return a + " needs a value (--help lists the options)";
  }
  return std::nullopt;
}

std::optional<std::string> checkOptions(const Options& o) {
  if (o.home && o.home->empty()) return std::string("--home \"\": the folder's name is empty");
  const fs::path folder = dataFolder(o);
  if (auto why = unusableFolder(folder, folder))
    return (o.home ? "--home " + *o.home : "the data folder " + folder.string()) + ": " + *why;
  gfx::Size size;
  double scale = 0;
  if (o.size)
    if (auto why = parseSize(*o.size, size, scale)) return why;
  if (o.screenshot) {
    if (o.screenshot->empty()) return std::string("--screenshot \"\": the file's name is empty");
    if (auto why = unwritableFile(*o.screenshot)) return "--screenshot " + *o.screenshot + ": " + *why;
  }
  if (o.input)
    if (auto why = unreadableFile(*o.input)) return "--input " + *o.input + ": " + *why;
  if (o.push)
    if (auto why = unreadableFile(*o.push)) return "--push " + *o.push + ": " + *why;
  return std::nullopt;
}

int run(const Options& o, const char* program, const std::function<bool()>& afterStartup) {
  std::setlocale(LC_ALL, "C.UTF-8");
  auto refuse = [program](const std::string& why, int status) {
    std::fprintf(stderr, "%s: %s\n", program, why.c_str());
    return status;
  };
  // Everything the command line names is checked and read before anything is made.
  if (auto why = checkOptions(o)) return refuse(*why, 2);
  gfx::Size size{375, 667};
  double scale = 2;
  if (o.size) parseSize(*o.size, size, scale);

  host::ParsedScript script;
  if (o.input) {
    script = host::loadScriptFile(*o.input);
    if (script.error) return refuse("--input " + *o.input + ": " + script.error->describe(), 2);
  }
  std::optional<base::Json> payload;
  if (o.push) {
    auto text = base::readFile(*o.push);
    if (!text) return refuse("--push " + *o.push + ": cannot read it", 2);
    payload = base::parseJsonLenient(*text);
    if (!payload || !payload->is_object()) return refuse("--push " + *o.push + ": holds no JSON object", 2);
  }
  const bool headless = o.screenshot || o.input;
  if (!headless && !host::WindowHost::displayNamed())
    return refuse("no display; use --screenshot FILE to run headless", 1);
  // A signal that ends the run only asks for the end; the run ends as on its own (host/Exit.h).
  // In a window SDL turns SIGINT and SIGTERM into the window's close.
  if (headless)
    host::catchEndSignals({SIGINT, SIGTERM, SIGHUP});
  else
    host::catchEndSignals({SIGHUP});

  base::setMainThread();
  const fs::path home = dataFolder(o);
  if (o.home) {
    base::Sandbox::setHome(home);
    base::Settings::reload();
    base::UserDefaults::reload();
  }
  ui::LaunchOptions launch;
  svc::Push::Delivery delivery = svc::Push::Delivery::Launch;
  if (payload) {
    auto name = base::Settings::string("push_delivery", "launch");
    auto d = svc::Push::deliveryNamed(name);
    if (!d) return refuse("push_delivery \"" + name + "\" is not launch, active or background", 2);
    delivery = *d;
    if (delivery == svc::Push::Delivery::Launch)
      launch.remoteNotification = std::make_shared<const base::Json>(*payload);
  }
  if (o.file) launch.url = fileURL(*o.file);
  if (o.home) {
    std::error_code ec;
    fs::create_directories(home, ec);
    if (ec) return refuse("--home " + *o.home + ": cannot make it (" + ec.message() + ")", 2);
  }

  // Every screen draws text: the drawing libraries load and fontconfig reads its configuration
  // on a worker while the application reads its records and builds its first screen.
  gfx::FontRegistry::startInBackground();
  registerImplementations();
  auto& app = ui::Application::shared();
  app.setDelegate(AppDelegate::create());

  auto deliverLater = [&app, &payload, delivery] {
    if (!payload || delivery == svc::Push::Delivery::Launch) return;
    if (delivery == svc::Push::Delivery::Background) app.enterBackground();
    app.receiveRemoteNotification(*payload);
    if (delivery == svc::Push::Delivery::Background) app.enterForeground();
  };

  auto& loop = base::RunLoop::main();
  int status = 0;
  if (o.screenshot || o.input) {
    base::Clock::useVirtual(true);
    auto host = host::HeadlessHost::install();
    // Paced, a slow server never stretches the run beyond its length: the real time spent
    // waiting for it moves the clock on. With the setting "headless_paced" off, the clock
    // stands still while the run waits for its workers and servers, so that what it shows
    // follows from its script alone however busy the machine is (servers that answer promptly).
    host->setPaced(base::Settings::boolean("headless_paced", true));
    // The screen's size chooses the device: 768x1024 is a pad.
    ui::useScreenSize(size.width, size.height, scale);
    app.launch(launch);
    const int reportFd = benchReportFd();
    if (reportFd >= 0) {
      host->render();
      benchReport(reportFd, "first_frame_ns", monotonicNs());
    }
    host->advance(0.5);
    deliverLater();
    auto settle = [&host, &loop] {
      // Settled: the online parameters and other transfers answered (or failed), the
      // animations ran out. All on the virtual clock, paced: a server that never answers, or
      // trickles, holds the run for kSettleSeconds of it at most.
      constexpr double kSettleSeconds = 10;
      for (double spent = 0; spent < kSettleSeconds && !loop.endRequested(); spent += 0.1) {
        if (!loop.isBusy() && !ui::animationsRunning()) break;
        host->advance(0.1);
      }
      host->advance(0.5);
    };
    if (o.runSeconds) {
      host->advance(*o.runSeconds);
    } else {
      settle();
    }
    if (afterStartup && !loop.endRequested()) {
      if (!afterStartup()) {
        status = 1;
      } else {
        settle();
      }
    }
    if (status != 0) {
      // the scene said why
    } else if (loop.endRequested()) {
      // a signal cut the run short: no more of the script, no picture
    } else if (auto failed = host::runScript(*host, script.commands)) {
      std::fprintf(stderr, "%s: %s: %s\n", program, o.input->c_str(), failed->describe().c_str());
      status = 1;
    } else if (loop.endRequested()) {
      // the script stopped where the signal found it: no picture
    } else if (o.screenshot) {
      if (!host->writePng(*o.screenshot))
        status = 1;
      else
        std::printf("%s\n", o.screenshot->c_str());
    }
    benchReport(reportFd, "rss_kb", residentKb());
    host::endProgram();
  } else {
    ui::useScreenSize(size.width, size.height, scale);
    auto host = host::WindowHost::create({"Pelmaro", 1});
    if (!host) {
      std::fprintf(stderr, "%s: no display; use --screenshot FILE to run headless\n", program);
      base::shutdown();
      return 1;
    }
    app.launch(launch);
    base::RunLoop::main().post(deliverLater);
    if (afterStartup) base::RunLoop::main().post([afterStartup] { afterStartup(); });
    if (o.runSeconds) {
      double until = base::Clock::now() + *o.runSeconds;
      while (base::Clock::now() < until && host->step(0.05)) {
      }
    } else {
      host->run();
    }
    host::endProgram();
  }
  // A run a signal ended ends by that signal, as it did before it was caught.
  host::raiseEndSignal();
  return status;
}

}  // namespace launch
