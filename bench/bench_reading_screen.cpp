// pelmaro-bench-reading NOVEL [TURNS]: the reading screen, headless at 375 x 667 @2, on a large
// plain-text novel opened as a local book:
//   open_ms    from loading the screen's view to its first page composited into the window, the
//              main thread's processor time of it (without the waits of a busy machine) and the
//              page faults of the process meanwhile (first touches of fresh memory)
//   turn_ms    a tap in the next-page zone to the next page composited: median and p99, then how
//              many turns took how long and the page faults of the slowest tenth and the others
//   rss_mb     resident memory with the book open (after the turns)
// Under `perf record -D -1 --control=fifo:FIFO`, PELMARO_BENCH_PERF_CTL=FIFO and
// PELMARO_BENCH_PERF_PHASE=open (or turns) record that phase alone.
// Each figure names what it measured (the book's bytes, the turns and where they ended). A file
// that cannot be opened, or a screen that shows no text of it, stops the run with a message and
// status 1. Real time is measured; the run loop's clock is virtual, so the tap's own 0.05 s costs
// nothing.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReadingViewController.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "base/Sandbox.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Touch.h"
#include "ui/Window.h"

namespace fs = std::filesystem;
using bench::Clock;
using bench::msSince;
using bench::statusKb;

namespace {

constexpr const char* kProgram = "pelmaro-bench-reading";
constexpr const char* kHelp =
    "usage: pelmaro-bench-reading NOVEL [TURNS]\n"
    "\n"
    "The reading screen, headless at 375 x 667 @2, on NOVEL opened as a local book: from loading\n"
    "the screen to its first page (open_ms), a tap in the next-page zone to the next page shown\n"
    "(turn_ms: median, p99, how many took how long), and the resident memory with the book open.\n"
    "\n"
    "  NOVEL       a large plain-text novel (as pelmaro-gen-novel writes it)\n"
    "  TURNS       the page turns to time, 1 to 1000000 (500)\n"
    "  -h, --help  prints this help\n";

}  // namespace

int main(int argc, char** argv) {
  // "--help" is an answer, not a file name; no other option exists.
  if (bench::answeredHelp(argc, argv, kHelp)) return 0;
  if (!bench::argumentCountFits(kProgram, argc, argv, 1, 2, "NOVEL [TURNS]")) return 2;
  const auto turnsGiven = argc > 2 ? bench::wholeNumber(kProgram, "TURNS", argv[2], 1, 1000000) : 500;
  if (!turnsGiven) return 2;
  const auto bytes = bench::inputBytes(kProgram, argv[1]);
  if (!bytes) return 1;
  std::setlocale(LC_ALL, "C.UTF-8");
  const int turns = static_cast<int>(*turnsGiven);
  base::setMainThread();
  base::setLogSink([](base::LogLevel, std::string_view) {});
  base::Clock::useVirtual(true);
  std::string pattern = (fs::temp_directory_path() / "pelmaro-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  base::Sandbox::setHome(pattern);
  fs::create_directories(fs::path(pattern) / "Documents");
  fs::create_symlink(fs::absolute(argv[1]), fs::path(pattern) / "Documents" / "novel.txt");

  ui::Screen::main().configure({375, 667}, 2);
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto& loop = base::RunLoop::main();

  XRBook book;
  book.setBookName("novel");
  book.setBookPath("Documents/novel.txt");
  auto reader = XRReadingViewController::create(book);
  reader->setBPush(false);
  auto nav = ui::NavigationController::create(reader);

  bench::PerfPhase openPhase("open");
  openPhase.begin();
  const long faults0 = bench::minorFaults();
  auto t0 = Clock::now();
  const double cpu0 = bench::threadCpuMs();
  ui::setRootViewController(*window, nav);
  while (!(reader->textReader() && !reader->isWorking())) loop.runFor(0.001);
  window->renderImage();
  const double openMs = msSince(t0);
  const double openCpuMs = bench::threadCpuMs() - cpu0;
  const long openFaults = bench::minorFaults() - faults0;
  openPhase.end();
  if (reader->textReader()->textLayout().getTextLength() == 0) {
    std::fprintf(stderr, "pelmaro-bench-reading: %s: the reading screen shows no text of it\n", argv[1]);
    fs::remove_all(pattern);
    return 1;
  }

  std::vector<double> times;
  times.reserve(static_cast<size_t>(turns));
  std::vector<long> faultsOfTurn;  // page faults of each turn, in turn order
  faultsOfTurn.reserve(static_cast<size_t>(turns));
  const gfx::Point next{340, 600};
  bench::PerfPhase turnPhase("turns");
  const long turnFaults0 = bench::minorFaults();
  turnPhase.begin();
  for (int i = 0; i < turns; ++i) {
    const long faultsBefore = bench::minorFaults();
    auto t = Clock::now();
    window->handleTouch(1, ui::TouchPhase::Began, next, base::Clock::now());
    loop.runFor(0.05);
    window->handleTouch(1, ui::TouchPhase::Ended, next, base::Clock::now());
    loop.runFor(0.01);
    while (reader->isWorking()) loop.runFor(0.001);
    window->renderImage();
    times.push_back(msSince(t));
    faultsOfTurn.push_back(bench::minorFaults() - faultsBefore);
  }
  turnPhase.end();
  const long turnFaults = bench::minorFaults() - turnFaults0;
  // Where the slow turns are: how many took how long, and whether the slowest tenth touched
  // fresh memory more than the others.
  const double edges[] = {1, 2, 4, 8, 16};
  size_t buckets[6] = {};
  for (double t : times) buckets[std::upper_bound(std::begin(edges), std::end(edges), t) - std::begin(edges)]++;
  std::vector<size_t> order(times.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] > times[b]; });
  const size_t slow = std::max<size_t>(1, order.size() / 10);
  long slowFaults = 0, otherFaults = 0;
  for (size_t k = 0; k < order.size(); ++k) (k < slow ? slowFaults : otherFaults) += faultsOfTurn[order[k]];
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double p99 = times[std::min(times.size() - 1, static_cast<size_t>(times.size() * 0.99))];
  std::printf("open_ms %.1f cpu %.1f faults %ld (%lld bytes)\n", openMs, openCpuMs, openFaults, *bytes);
  std::printf("turn_ms median %.2f p99 %.2f faults %ld (%d turns, at %.2f %%)\n", median, p99, turnFaults, turns,
              static_cast<double>(reader->textReader()->getPercent()));
  std::printf("turn_histogram_ms <1 %zu, 1-2 %zu, 2-4 %zu, 4-8 %zu, 8-16 %zu, >=16 %zu (%d turns)\n", buckets[0],
              buckets[1], buckets[2], buckets[3], buckets[4], buckets[5], turns);
  std::printf("turn_faults slowest %zu turns %.1f each, the others %.1f each\n", slow,
              static_cast<double>(slowFaults) / static_cast<double>(slow),
              order.size() > slow ? static_cast<double>(otherFaults) / static_cast<double>(order.size() - slow) : 0.0);
  std::printf("rss_mb %.1f (%lld bytes open, after %d turns)\n", static_cast<double>(statusKb("VmRSS")) / 1024.0,
              *bytes, turns);
  reader->doBack();
  loop.runFor(0.1);
  reader.reset();
  nav.reset();
  window.reset();
  base::shutdown();
  fs::remove_all(pattern);
  return 0;
}
