/*
 * Drives a UI under test. The harness configures the main screen, owns a white key window and
 * feeds it touches of one finger stamped with clock time, running the main run loop between events
 * so timers and animations advance. Gesture helpers are built on touchDown, touchMove and touchUp.
 * Search helpers walk the window's view tree depth first. Image helpers render the window, compare
 * pixels, and write PNGs on a mismatch. UITest gives each test a fresh UI state and drops pending
 * main-loop work once the harness is gone.
 */
#include "ui/testing/Harness.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/Clock.h"
#include "base/Log.h"
#include "base/RunLoop.h"
#include "ui/Host.h"
#include "ui/Screen.h"
#include "ui/Typing.h"

namespace ui::testing {

namespace {
// Every injected touch uses this one id, so no two gestures overlap.
constexpr int kFinger = 1;
}

Harness::Harness(gfx::Size screen, double scale) {
  Screen::main().configure(screen, scale);
  window_ = std::make_shared<Window>();
  window_->setBackgroundColor(gfx::Color::white());
  window_->makeKeyAndVisible();
}

Harness::~Harness() {
  // A touch still down is cancelled so the window's router does not keep tracking it.
  if (down_) touchCancel();
}

void Harness::touchDown(gfx::Point p) {
  window_->handleTouch(kFinger, TouchPhase::Began, p, base::Clock::now());
  lastPoint_ = p;
  down_ = true;
}

void Harness::touchMove(gfx::Point p) {
  window_->handleTouch(kFinger, TouchPhase::Moved, p, base::Clock::now());
  lastPoint_ = p;
}

void Harness::touchUp(gfx::Point p) {
  window_->handleTouch(kFinger, TouchPhase::Ended, p, base::Clock::now());
  lastPoint_ = p;
  down_ = false;
}

void Harness::touchCancel() {
  // No point is given, so the cancel reuses the last point sent.
  window_->handleTouch(kFinger, TouchPhase::Cancelled, lastPoint_, base::Clock::now());
  down_ = false;
}

bool Harness::type(const std::string& text) {
  if (!typeIntoFirstResponder(text)) {
    base::logError("ui testing: type() with no first responder");
    return false;
  }
  // Lets work queued by the typing run before returning.
  base::RunLoop::main().runUntilIdle();
  return true;
}

void Harness::advance(double seconds) { base::RunLoop::main().runFor(seconds); }

void Harness::tap(gfx::Point p, int taps) {
  for (int i = 0; i < taps; ++i) {
    // After the first tap each tap waits 0.1 s; with taps 2: down at 0, up at 0.05, down at 0.15,
    // up at 0.2.
    if (i > 0) advance(0.1);
    touchDown(p);
    advance(0.05);
    touchUp(p);
  }
  base::RunLoop::main().runUntilIdle();
}

void Harness::tap(const View& view, int taps) { tap(view.convertPointTo(view.bounds().center(), nullptr), taps); }

void Harness::drag(gfx::Point from, gfx::Point to, double seconds, int steps) {
  // Zero or negative steps become a single move straight to `to`.
  if (steps < 1) steps = 1;
  touchDown(from);
  for (int i = 1; i <= steps; ++i) {
    advance(seconds / steps);
    // The fraction of the way: with steps 10 and i 3, t is 0.3, so the move lands 30% along. The
    // last move reaches `to` exactly before the touch goes up.
    double t = double(i) / steps;
    touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  touchUp(to);
  base::RunLoop::main().runUntilIdle();
}

void Harness::longPress(gfx::Point p, double seconds) {
  touchDown(p);
  advance(seconds);
  touchUp(p);
  base::RunLoop::main().runUntilIdle();
}

void Harness::swipe(gfx::Point from, SwipeDirection direction, double distance) {
  gfx::Point to = from;
  // The direction is a bit set: combined bits add both offsets, and opposite bits cancel out.
  if (direction & SwipeDirectionRight) to.x += distance;
  if (direction & SwipeDirectionLeft) to.x -= distance;
  if (direction & SwipeDirectionUp) to.y -= distance;
  if (direction & SwipeDirectionDown) to.y += distance;
  drag(from, to, 0.1, 5);
}

void Harness::walk(View* root, const std::function<void(const std::shared_ptr<View>&)>& fn) const {
  std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& v) {
    fn(v);
    // Iterates a copy of the subview list, so a callback that adds or removes subviews does not
    // disturb the loop.
    for (auto& s : std::vector<std::shared_ptr<View>>(v->subviews())) visit(s);
  };
  // A null root searches the whole window.
  visit(root ? root->shared() : std::static_pointer_cast<View>(window_));
}

std::vector<std::shared_ptr<View>> Harness::findAllByText(const std::string& text, View* root) const {
  std::vector<std::shared_ptr<View>> out;
  walk(root, [&](const std::shared_ptr<View>& v) {
    // Empty text matches nothing, not even views whose accessibility text is empty.
    if (!text.empty() && v->accessibilityText() == text) out.push_back(v);
  });
  return out;
}

std::shared_ptr<View> Harness::findByText(const std::string& text, View* root) const {
  auto all = findAllByText(text, root);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Harness::findByClass(const std::string& className, View* root) const {
  std::shared_ptr<View> found;
  walk(root, [&](const std::shared_ptr<View>& v) {
    // Keeps the first match in walk order; the walk still visits the remaining views.
    if (!found && v->className() == className) found = v;
  });
  return found;
}

gfx::Image Harness::render() const { return window_->renderImage(); }

std::filesystem::path Harness::outputDir() { return base::testing::testOutputDir(); }

std::filesystem::path Harness::screenshot(const std::string& name) const {
  std::string file = name;
  // Appends ".png" unless the name already ends with it; a name shorter than four characters
  // always gets it.
  if (file.size() < 4 || file.substr(file.size() - 4) != ".png") file += ".png";
  auto path = outputDir() / file;
  // A failed write returns an empty path.
  if (!render().writePng(path)) return {};
  return path;
}

bool imagesMatch(const gfx::Image& actual, const gfx::Image& expected, const std::string& name, double tolerance) {
  // Empty images or differing pixel sizes fail before any pixel is compared.
  bool same = !expected.isEmpty() && !actual.isEmpty() && actual.pixelWidth() == expected.pixelWidth() &&
              actual.pixelHeight() == expected.pixelHeight();
  // Testing `same` in the outer condition stops the scan after the first row with a difference.
  for (int y = 0; same && y < actual.pixelHeight(); ++y) {
    for (int x = 0; x < actual.pixelWidth(); ++x) {
      if (!actual.pixelColor(x, y).nearlyEquals(expected.pixelColor(x, y), tolerance)) {
        same = false;
        break;
      }
    }
  }
  if (!same) {
    actual.writePng(Harness::outputDir() / (name + "-actual.png"));
    // An empty expected image is not written; only the actual one is.
    if (!expected.isEmpty()) expected.writePng(Harness::outputDir() / (name + "-expected.png"));
  }
  return same;
}

namespace {

// The picture at one pixel a point: each point the mean of its pixels (premultiplied).
gfx::Image atOnePixelAPoint(const gfx::Image& image) {
  // The scale is rounded and kept at least 1; scale 2 gives f 2, so each output pixel averages a
  // 2x2 block.
  const int f = std::max(1, static_cast<int>(std::lround(image.scale())));
  if (f == 1 || image.isEmpty()) return image;
  // Integer division drops trailing pixels that do not fill a whole block.
  const int w = image.pixelWidth() / f, h = image.pixelHeight() / f;
  // The stride is counted in 32-bit pixels and can exceed the width.
  const int stride = image.strideBytes() / 4;
  const uint32_t* in = image.pixels();
  std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < f; ++dy) {
        for (int dx = 0; dx < f; ++dx) {
          const uint32_t p = in[(y * f + dy) * stride + x * f + dx];
          // Sums each of the four 8-bit channels separately.
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      uint32_t packed = 0;
      // Takes the rounded mean by adding half the block size before dividing; with f 2 and a sum
      // of 5, the result is (5 + 2) / 4 = 1.
      for (int c = 0; c < 4; ++c) packed |= ((sum[c] + uint32_t(f * f) / 2) / uint32_t(f * f)) << (8 * c);
      out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = packed;
    }
  }
  // The result has scale 1, one pixel per point.
  return gfx::Image::fromPixels(out.data(), w, h, w * 4, 1);
}

}  // namespace

bool matchesReference(const gfx::Image& image, const std::string& name, double tolerance) {
  const auto path = std::filesystem::path(UI_TESTING_SOURCE_DIR) / "tests/fixtures/references" / (name + ".png");
  // Both updating and comparing use the reduced image.
  const gfx::Image small = atOnePixelAPoint(image);
  // Any non-empty value of the variable writes the reference and passes without comparing.
  if (const char* update = std::getenv("PELMARO_UPDATE_REFERENCES"); update && *update) {
    std::error_code ec;
    // Errors from creating the folder are ignored; the result of writePng decides.
    std::filesystem::create_directories(path.parent_path(), ec);
    return small.writePng(path);
  }
  // A missing file gives an empty image, which imagesMatch treats as a mismatch.
  const gfx::Image expected = std::filesystem::exists(path) ? gfx::Image::fromFile(path, 1) : gfx::Image();
  if (expected.isEmpty())
    base::logInfo("testing: no reference " + path.string() + " (scripts/update-references writes it)");
  return imagesMatch(small, expected, name, tolerance);
}

void UITest::SetUp() {
  base::testing::TestEnvironment::SetUp();
  // Resets UI state before the harness makes its window, so no state from an earlier test is seen.
  ui::resetForTesting();
  harness_ = std::make_unique<Harness>(screenSize_);
}

void UITest::TearDown() {
  // The harness is destroyed first, which cancels a touch still down, before the loop is cleared
  // and the environment torn down.
  harness_.reset();
  // Completions posted when the test's views went away would reach into the finished test
  // body's locals: drop what the main loop still holds.
  base::RunLoop::main().clear();
  base::testing::TestEnvironment::TearDown();
  // Resets again so this test's UI state does not reach the next one.
  ui::resetForTesting();
}

}  // namespace ui::testing
