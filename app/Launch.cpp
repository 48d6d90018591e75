#include "Launch.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "Shell/AppDelegate.h"
#include "Shell/Registration.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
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

bool parseSize(const std::string& text, gfx::Size& size, double& scale) {
  double w = 0, h = 0, s = 2;
  char x = 0, at = 0;
  int n = std::sscanf(text.c_str(), "%lf%c%lf%c%lf", &w, &x, &h, &at, &s);
  if (n < 3 || (x != 'x' && x != 'X') || (n >= 4 && at != '@') || n == 4) return false;
  if (w < 100 || h < 100 || w > 4000 || h > 4000 || s < 1 || s > 4) return false;
  size = {w, h};
  scale = s;
  return true;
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

bool parseOptions(int argc, char** argv, Options& o, const std::function<bool(int& i)>& extra) {
  for (int i = 1; i < argc; ++i) {
    if (extra && extra(i)) {
      if (i >= argc) return false;
      continue;
    }
    std::string a = argv[i];
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--home")
      o.home = next();
    else if (a == "--size")
      o.size = next();
    else if (a == "--screenshot")
      o.screenshot = next();
    else if (a == "--push")
      o.push = next();
    else if (a == "--input")
      o.input = next();
    else if (a == "--run-seconds") {
      auto v = next();
      if (!v) return false;
      char* end = nullptr;
      double seconds = std::strtod(v->c_str(), &end);
      if (!end || *end || seconds < 0 || seconds > 3600) return false;
      o.runSeconds = seconds;
    } else if (!a.empty() && a[0] == '-')
      return false;
    else if (!o.file)
      o.file = a;
    else
      return false;
    if ((a == "--home" && !o.home) || (a == "--size" && !o.size) || (a == "--screenshot" && !o.screenshot) ||
        (a == "--push" && !o.push) || (a == "--input" && !o.input))
      return false;
  }
  return true;
}

int run(const Options& o, const char* program, const std::function<bool()>& afterStartup) {
  std::setlocale(LC_ALL, "C.UTF-8");
  base::setMainThread();

  if (o.home) {
    std::error_code ec;
    std::filesystem::create_directories(*o.home, ec);
    base::Sandbox::setHome(std::filesystem::absolute(*o.home));
    base::Settings::reload();
    base::UserDefaults::reload();
  }

  gfx::Size size{375, 667};
  double scale = 2;
  if (o.size && !parseSize(*o.size, size, scale)) {
    std::fprintf(stderr, "%s: the size \"%s\" is not WxH@SCALE (e.g. 375x667@2)\n", program, o.size->c_str());
    return 2;
  }

  host::ParsedScript script;
  if (o.input) {
    script = host::loadScriptFile(*o.input);
    if (script.error) {
      std::fprintf(stderr, "%s: %s: %s\n", program, o.input->c_str(), script.error->describe().c_str());
      return 2;
    }
  }

  ui::LaunchOptions launch;
  std::optional<base::Json> payload;
  svc::Push::Delivery delivery = svc::Push::Delivery::Launch;
  if (o.push) {
    payload = svc::Push::readPayloadFile(*o.push);
    if (!payload) return 1;
    auto name = base::Settings::string("push_delivery", "launch");
    auto d = svc::Push::deliveryNamed(name);
    if (!d) {
      std::fprintf(stderr, "%s: push_delivery \"%s\" is not launch, active or background\n", program, name.c_str());
      return 2;
    }
    delivery = *d;
    if (delivery == svc::Push::Delivery::Launch)
      launch.remoteNotification = std::make_shared<const base::Json>(*payload);
  }
  if (o.file) launch.url = fileURL(*o.file);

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
    auto settle = [&host] {
      // Settled: the online parameters and other transfers answered (or failed), the
      // animations ran out. All on the virtual clock, paced: a server that never answers, or
      // trickles, holds the run for kSettleSeconds of it at most.
      constexpr double kSettleSeconds = 10;
      for (double spent = 0; spent < kSettleSeconds; spent += 0.1) {
        if (!base::RunLoop::main().isBusy() && !ui::animationsRunning()) break;
        host->advance(0.1);
      }
      host->advance(0.5);
    };
    if (o.runSeconds) {
      host->advance(*o.runSeconds);
    } else {
      settle();
    }
    if (afterStartup) {
      if (!afterStartup()) {
        status = 1;
      } else {
        settle();
      }
    }
    if (status != 0) {
      // the scene said why
    } else if (auto failed = host::runScript(*host, script.commands)) {
      std::fprintf(stderr, "%s: %s: %s\n", program, o.input->c_str(), failed->describe().c_str());
      status = 1;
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
  return status;
}

}  // namespace launch
