// The reading screen minimised on a real X server (Xvfb, src/Reader/ReadingOnXTestSupport.h):
// when the application goes to the background the screen puts a picture of itself in place of its
// pages, which asks for a redraw that a minimised window never makes. The window host then waits
// for events, timers and tasks as it does on an idle shown window, and draws anew once the window
// is restored. Skipped, saying why, where Xvfb is missing.
#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/Reader/ReadingOnXTestSupport.h"

namespace minimised_reading_on_x_test {

using namespace readertest;

// The CPU time of the whole process, in seconds.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

using MinimisedReadingOnX = ReadingOnX;

// Each row: a book read two pages in, the window minimised for a few seconds of steps as the
// program takes them, then restored. A busy step loop takes a whole core; a waiting one a few
// per cent. The bound is generous: a loaded machine only makes a busy loop take less.
TEST_F(MinimisedReadingOnX, AMinimisedReadingScreenLeavesTheProcessIdleAndTheRestoreDrawsIt) {
  struct Row {
    const char* name;
    std::function<std::shared_ptr<XRBook>()> add;
  };
  const std::vector<Row> rows = {
      {"an online book", [&] { return addOnlineBook(kMakerBook); }},
      {"an EPUB book",
       [&] {
         // The book's cover picture is one the image decoder cannot read; the shelf cover stays.
         expectErrorLog("Image: cannot read");
         return addLocal("epub/debmake-doc.zh-cn.epub", "debmake.epub");
       }},
  };
  constexpr double kSpanSeconds = 3;
  constexpr double kMostBusyShare = 0.25;
  showShelf();
  ui::Application::shared().launch();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto book = row.add();
    ASSERT_TRUE(open(*book));
    tapNext();
    tapNext();
    ASSERT_TRUE(minimise()) << "SDL reported no minimising";
    const int rendersBefore = host->renderCount();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    double span = 0;
    int steps = 0;
    while (span < kSpanSeconds) {
      host->step();
      ++steps;
      span = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double cpu = processCpuSeconds() - cpuStart;
    EXPECT_LT(cpu, span * kMostBusyShare) << steps << " steps in " << span << " s took " << cpu << " s of CPU";
    EXPECT_EQ(host->renderCount(), rendersBefore) << "nothing is drawn while minimised";
    ASSERT_TRUE(restore()) << "SDL reported no restoring";
    host->step(0);
    EXPECT_GT(host->renderCount(), rendersBefore) << "the restored window is drawn";
    EXPECT_FALSE(ui::redrawPending());
    closeReading();
    if (HasFatalFailure()) return;
  }
}

}  // namespace minimised_reading_on_x_test
