// Large input on the main thread: the library's rescan of a folder of 10,000 books, and the
// line breaking of one paragraph of 200,000 characters (a server's book introduction) by a label.
//
//   pelmaro-bench-large [RUNS]
//
// Each figure is the median of RUNS runs (5 by default) of wall time on the calling thread; the
// machine may be busy, so read the medians, not single runs. The library runs in a fresh home
// folder under /tmp that is removed at the end.
#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ReadCore/Library/JWBookManager.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Sandbox.h"
#include "base/Shared.h"
#include "ui/Label.h"
#include "ui/Screen.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "pelmaro-bench-large";
constexpr int kBooks = 10000;
constexpr size_t kParagraph = 200000;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Wall and processor time of the runs of one phase.
struct Phase {
  std::vector<double> wall, cpu;
  template <class F>
  void run(F&& work) {
    const auto t0 = bench::Clock::now();
    const double c0 = bench::threadCpuMs();
    work();
    cpu.push_back(bench::threadCpuMs() - c0);
    wall.push_back(bench::msSince(t0));
  }
  void print(const char* what) const {
    std::printf("  %-44s median %8.1f ms wall, %8.1f ms processor\n", what, median(wall), median(cpu));
  }
};

// The library over a Documents folder of kBooks books: its first start (every book new: read,
// scan, add, write), the rescan that adds them all to an empty library (no write), and the
// rescan once they are all in the library (what each upload costs).
void benchLibrary(int runs) {
  char templ[] = "/tmp/pelmaro-bench-large-XXXXXX";
  if (!::mkdtemp(templ)) {
    std::perror(kProgram);
    return;
  }
  const fs::path home = templ;
  base::Sandbox::setHome(home);
  const fs::path documents = base::Sandbox::documents(), aside = home / "Documents.aside";
  const std::string filler(1200, 'x');
  for (int i = 0; i < kBooks; ++i)
    base::writeFile(documents / ("book-" + std::to_string(i) + (i % 2 ? ".txt" : ".epub")), filler);

  Phase starts, adds, rescans;
  int64_t count = 0;
  for (int r = 0; r < runs; ++r) {
    std::error_code ec;
    base::resetSharedInstances();
    fs::remove(JWBookManager::libraryFilePath(), ec);
    starts.run([] { JWBookManager::manager(); });

    base::resetSharedInstances();
    fs::remove(JWBookManager::libraryFilePath(), ec);
    fs::rename(documents, aside, ec);
    auto& library = JWBookManager::manager();  // an empty library
    fs::rename(aside, documents, ec);
    adds.run([&] { library.updateBookfile(); });
    count = library.bookCount();
    rescans.run([&] { library.updateBookfile(); });
  }
  base::resetSharedInstances();
  std::printf("library of %d books in Documents (%lld in the library):\n", kBooks, static_cast<long long>(count));
  starts.print("first start (read, scan, add all, write)");
  adds.print("rescan adding them all to an empty library");
  rescans.print("rescan, every book already in the library");
  std::error_code ec;
  fs::remove_all(home, ec);
}

// A paragraph of CJK text with punctuation and a few ASCII words, no line break in it.
std::string longParagraph() {
  const std::string pieces[] = {"他走到窗前，", "看见远处的灯塔", "又亮了起来。", "“你还记得吗？”",
                                "Lantern ",     "street ",        "雾很大，",     "什么也看不清……"};
  std::string text;
  size_t chars = 0;
  for (size_t i = 0; chars < kParagraph; ++i) {
    const std::string& p = pieces[i % std::size(pieces)];
    text += p;
    for (unsigned char c : p) chars += (c & 0xC0) != 0x80;
  }
  return text;
}

void benchLineBreaking(int runs) {
  ui::Screen::main().configure({375, 667}, 2);
  const std::string text = longParagraph();
  auto label = std::make_shared<ui::Label>(gfx::Rect(20, 0, 335, 100));
  label->setNumberOfLines(0);
  label->setText(text);
  label->sizeThatFits({335, 0});  // the characters' advances are measured once, outside the runs
  Phase fits, shown;
  gfx::Size size;
  for (int r = 0; r < runs; ++r) {
    fits.run([&] { size = label->sizeThatFits({335, 0}); });
    shown.run([&] { label->displayedLines(); });  // a label 100 points high: the rest cut with "…"
  }
  std::printf("one paragraph of %zu characters in a label 335 points wide (%.0f points of lines):\n", kParagraph,
              size.height);
  fits.print("all its lines (sizeThatFits)");
  shown.print("the lines of a label 100 points high");
}

}  // namespace

constexpr const char* kHelp =
    "usage: pelmaro-bench-large [RUNS]\n"
    "\n"
    "Large input on the main thread: the library's first start and rescans over a folder of\n"
    "10,000 books (in a scratch home under /tmp, removed at the end), and one paragraph of\n"
    "200,000 characters broken into a label's lines. Each figure is the median of RUNS runs, wall\n"
    "and processor time.\n"
    "\n"
    "  RUNS        the runs of each phase, 1 to 1000 (5)\n"
    "  -h, --help  prints this help\n";

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (bench::answeredHelp(argc, argv, kHelp)) return 0;
  if (!bench::argumentCountFits(kProgram, argc, argv, 0, 1, "[RUNS]")) return 2;
  const auto runsGiven = argc > 1 ? bench::wholeNumber(kProgram, "RUNS", argv[1], 1, 1000) : 5;
  if (!runsGiven) return 2;
  const int runs = static_cast<int>(*runsGiven);
  base::setMainThread();
  base::setLogSink([](base::LogLevel, std::string_view) {});
  benchLibrary(runs);
  benchLineBreaking(runs);
  return 0;
}
