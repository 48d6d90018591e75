// pelmaro-bench-curl [SWEEPS]: the page curl, headless at 375 x 667 @2 (750 x 1334 pixels).
// A finger drags a page of text from the right edge across to the left (straight, then
// leaning), one move per frame; after each move the window is composited into one reused
// canvas and the time taken is a frame:
//   flat_ms      a frame of the page lying still (the baseline, same canvas)
//   curl_ms      a frame with the page bent at the finger: p50, p99, max, and p99 / flat p50
//   curl_cpu_ms  the same frames' processor time (without the waits of a busy machine)
//   start_ms     the turn's start (pictures of the pages taken at the first move): p50, max
// Real time is measured; the run loop's clock is virtual.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "base/Clock.h"
#include "base/Dispatch.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "gfx/ImageContext.h"
#include "ui/Label.h"
#include "ui/PageViewController.h"
#include "ui/Screen.h"
#include "ui/Touch.h"
#include "ui/Window.h"

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// This thread's processor time in milliseconds (what the frame cost, without waiting for a turn
// on a busy machine).
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

class TextPage : public ui::ViewController {
 public:
  explicit TextPage(std::string title) : title_(std::move(title)) {}
  void loadView() override {
    auto v = std::make_shared<ui::View>(ui::Screen::main().bounds());
    v->setBackgroundColor(gfx::Color::fromRGBA8(246, 239, 222));
    const double w = v->bounds().width(), h = v->bounds().height();
    auto title = std::make_shared<ui::Label>(gfx::Rect(20, 30, w - 40, 30));
    title->setText(title_);
    v->addSubview(title);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "The lamps were lit and the street outside was a ribbon of mud. ";
    auto body = std::make_shared<ui::Label>(gfx::Rect(20, 70, w - 40, h - 110));
    body->setNumberOfLines(0);
    body->setText(text);
    v->addSubview(body);
    setView(v);
  }

 private:
  std::string title_;
};

class Pages : public ui::PageViewControllerDataSource {
 public:
  std::vector<std::shared_ptr<ui::ViewController>> pages;
  std::shared_ptr<ui::ViewController> pageViewControllerViewControllerBeforeViewController(
      ui::PageViewController&, ui::ViewController& vc) override {
    return step(vc, -1);
  }
  std::shared_ptr<ui::ViewController> pageViewControllerViewControllerAfterViewController(
      ui::PageViewController&, ui::ViewController& vc) override {
    return step(vc, +1);
  }

 private:
  std::shared_ptr<ui::ViewController> step(ui::ViewController& vc, int by) {
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i].get() == &vc) return pages[(i + pages.size() + by) % pages.size()];
    return nullptr;
  }
};

constexpr const char* kProgram = "pelmaro-bench-curl";
constexpr const char* kHelp =
    "usage: pelmaro-bench-curl [SWEEPS]\n"
    "\n"
    "The page curl, headless at 375 x 667 @2: a finger drags a page of text from the right edge\n"
    "to the left, one move a frame, and each frame is composited: flat_ms (a page lying still),\n"
    "curl_ms and curl_cpu_ms (the page bent at the finger: p50, p99, max) and start_ms (the\n"
    "turn's start).\n"
    "\n"
    "  SWEEPS      the drags across the page, 1 to 1000 (6)\n"
    "  -h, --help  prints this help\n";

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  if (bench::answeredHelp(argc, argv, kHelp)) return 0;
  if (!bench::argumentCountFits(kProgram, argc, argv, 0, 1, "[SWEEPS]")) return 2;
  const auto sweepsGiven = argc > 1 ? bench::wholeNumber(kProgram, "SWEEPS", argv[1], 1, 1000) : 6;
  if (!sweepsGiven) return 2;
  const int sweeps = static_cast<int>(*sweepsGiven);
  base::setMainThread();
  base::setLogSink([](base::LogLevel, std::string_view) {});
  base::Clock::useVirtual(true);
  ui::Screen::main().configure({375, 667}, 2);
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto& loop = base::RunLoop::main();

  auto source = std::make_shared<Pages>();
  for (int i = 0; i < 3; ++i) source->pages.push_back(std::make_shared<TextPage>("Page " + std::to_string(i + 1)));
  auto root = std::make_shared<ui::ViewController>();
  auto curl = ui::PageViewController::create();
  curl->setDataSource(source);
  curl->setDoubleSided(false);
  curl->view()->setFrame(root->view()->bounds());
  root->addChildViewController(curl);
  root->view()->addSubview(curl->view());
  curl->setViewControllers({source->pages[0]}, ui::PageViewNavigationDirection::Forward, false);
  ui::setRootViewController(*window, root);
  loop.runFor(0.1);

  gfx::ImageContext target(window->bounds().size, true, ui::Screen::main().scale());
  std::vector<double> flat, frames, frameCpu, starts;
  for (int i = 0; i < 60; ++i) {
    auto t0 = Clock::now();
    window->render(target.canvas());
    flat.push_back(msSince(t0));
  }

  const int moves = 90;  // one move per frame: 1.5 s of dragging at 60 frames a second
  for (int s = 0; s < sweeps; ++s) {
    const double lean = (s % 2) ? -90 : 0;  // every other sweep leans the fold
    const gfx::Point from{372, 560}, to{-30, 560 + lean};
    window->handleTouch(1, ui::TouchPhase::Began, from, base::Clock::now());
    for (int i = 1; i <= moves; ++i) {
      loop.runFor(1.0 / 60);
      const double f = double(i) / moves;
      const gfx::Point p{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
      auto t0 = Clock::now();
      window->handleTouch(1, ui::TouchPhase::Moved, p, base::Clock::now());
      const double handled = msSince(t0);
      if (curl->isTurning() && starts.size() < size_t(s + 1)) {
        starts.push_back(handled);
        if (s == 0) window->render(target.canvas());  // warms the buffers once
      }
      if (!curl->isTurning()) continue;
      t0 = Clock::now();
      const double c0 = cpuMs();
      window->render(target.canvas());
      frameCpu.push_back(cpuMs() - c0);
      frames.push_back(msSince(t0));
    }
    window->handleTouch(1, ui::TouchPhase::Ended, to, base::Clock::now());
    loop.runFor(1.0);
  }

  const double flat50 = percentile(flat, 0.5);
  const double p99 = percentile(frames, 0.99);
  std::printf("frames       %zu curl frames over %d sweeps (750 x 1334 pixels)\n", frames.size(), sweeps);
  std::printf("flat_ms      p50 %.2f  p99 %.2f\n", flat50, percentile(flat, 0.99));
  std::printf("curl_ms      p50 %.2f  p99 %.2f  max %.2f  (p99 = %.2fx flat p50)\n", percentile(frames, 0.5), p99,
              percentile(frames, 1.0), flat50 > 0 ? p99 / flat50 : 0.0);
  std::printf("curl_cpu_ms  p50 %.2f  p99 %.2f  (processor time of the same frames)\n", percentile(frameCpu, 0.5),
              percentile(frameCpu, 0.99));
  std::printf("start_ms     p50 %.2f  max %.2f\n", percentile(starts, 0.5), percentile(starts, 1.0));
  return 0;
}
