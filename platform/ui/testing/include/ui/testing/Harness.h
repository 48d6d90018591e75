#pragma once
// The UI test harness: a key window on the default screen (375 x 667 @2) driven on the
// virtual clock. Gestures inject touches with Clock timestamps and run the main run loop
// between events, so timers, delayed performs and animations fire at their own times.
// Main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/TestEnvironment.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace ui::testing {

class Harness {
 public:
  // Configures the screen and makes a key, visible window of its size.
  explicit Harness(gfx::Size screen = {375, 667}, double scale = 2);
  ~Harness();

  const std::shared_ptr<Window>& window() const { return window_; }

  // --- touches (window coordinates) ---
  // Down, 0.05 s, up; `taps` times, 0.1 s apart.
  void tap(gfx::Point p, int taps = 1);
  // A tap at the centre of `view` (its model position in the window).
  void tap(const View& view, int taps = 1);
  // Down at `from`, `steps` moves evenly spaced in place and time over `seconds`, up at `to`.
  void drag(gfx::Point from, gfx::Point to, double seconds = 0.3, int steps = 10);
  // Down, held `seconds`, up.
  void longPress(gfx::Point p, double seconds = 1.0);
  // A quick stroke of `distance` points in `direction` (0.1 s, 5 steps).
  void swipe(gfx::Point from, SwipeDirection direction, double distance = 100);
  // Single events of finger 1, for sequences the helpers above do not cover.
  void touchDown(gfx::Point p);
  void touchMove(gfx::Point p);
  void touchUp(gfx::Point p);
  void touchCancel();

  // Types `text` into the first responder ("\b" deletes backwards); false (and one error
  // line) when nothing is first responder.
  bool type(const std::string& text);

  // Runs the main run loop for `seconds` of virtual time.
  void advance(double seconds);

  // --- finding views (depth first from the window; `root` narrows the search) ---
  std::shared_ptr<View> findByText(const std::string& text, View* root = nullptr) const;
  std::vector<std::shared_ptr<View>> findAllByText(const std::string& text, View* root = nullptr) const;
  // By class name without namespace ("View", "Label").
  std::shared_ptr<View> findByClass(const std::string& className, View* root = nullptr) const;
  template <class T>
  std::vector<std::shared_ptr<T>> findAll(View* root = nullptr) const {
    std::vector<std::shared_ptr<T>> out;
    walk(root, [&](const std::shared_ptr<View>& v) {
      if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
    });
    return out;
  }
  template <class T>
  std::shared_ptr<T> find(View* root = nullptr) const {
    auto all = findAll<T>(root);
    return all.empty() ? nullptr : all.front();
  }

  // --- pictures ---
  // The window as shown now (presentation values) at the screen scale.
  gfx::Image render() const;
  // Writes render() as PNG into outputDir()/<name> (".png" added when missing) and
  // returns the path; empty path on failure.
  std::filesystem::path screenshot(const std::string& name) const;
  // base::testing::testOutputDir(): <build>/test-output, or the folder a whole binary's run has.
  static std::filesystem::path outputDir();

 private:
  void walk(View* root, const std::function<void(const std::shared_ptr<View>&)>& fn) const;
  std::shared_ptr<Window> window_;
  gfx::Point lastPoint_;
  bool down_ = false;
};

// Compares two images pixel by pixel (same pixel size; each component within `tolerance`,
// 0..1). On a mismatch writes "<name>-actual.png" and "<name>-expected.png" into the
// output folder and returns false; an empty expected image is a mismatch.
bool imagesMatch(const gfx::Image& actual, const gfx::Image& expected, const std::string& name,
                 double tolerance = 2.0 / 255);

// Compares a picture of the screen with its committed reference,
// tests/fixtures/references/<name>.png, at one pixel a point (each point the mean of its
// pixels, so references stay small), each component within `tolerance`. With the environment
// variable PELMARO_UPDATE_REFERENCES set (scripts/update-references) it writes the reference
// instead and passes. A mismatch or a missing reference fails, writing
// "<name>-actual.png" (and "<name>-expected.png") into the output folder.
bool matchesReference(const gfx::Image& image, const std::string& name, double tolerance = 6.0 / 255);

// A test fixture: the per-test environment plus a fresh UI state and a harness. At the end
// the harness's window goes and what the main loop still holds is dropped unrun (animation
// completions of the test's views must not run after the test body).
class UITest : public base::testing::TestEnvironment {
 protected:
  void SetUp() override;
  void TearDown() override;
  Harness& ui() { return *harness_; }
  // The screen the harness is made with; a fixture may change it in its constructor.
  gfx::Size screenSize_{375, 667};

 private:
  std::unique_ptr<Harness> harness_;
};

}  // namespace ui::testing
