#pragma once
// The headless host: no window, no display. Tests and tools drive the key window with plain
// calls (touches, text, the run loop, going to the background) and render it to an image
// or a PNG file on demand. Main thread only.
#include <filesystem>
#include <memory>
#include <string>

#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "ui/Device.h"
#include "ui/Host.h"
#include "ui/Touch.h"

namespace host {

class HeadlessHost : public ui::HostInterface {
 public:
  // Picks the screen profile and installs a new headless host (ui::setHost). Before the
  // first window is made.
  static std::shared_ptr<HeadlessHost> install(ui::ScreenProfile profile = ui::ScreenProfile::Phone375x667);

  // --- ui -> host ---
  void setNeedsRedraw() override { ++redrawRequests_; }
  void keyboardVisibilityChanged(bool shown) override { keyboardShown_ = shown; }
  int redrawRequests() const { return redrawRequests_; }
  bool isKeyboardShown() const { return keyboardShown_; }
  // Something changed since the last render, or an animation runs.
  bool needsRedraw() const;

  // --- host -> ui ---
  // One finger's event in window points at the clock's time, to the key window (laid out
  // first, as it would be on a screen).
  void touch(int touchId, ui::TouchPhase phase, gfx::Point point);
  // Text to the first responder ("\b" deletes backwards); false when there is none.
  bool type(const std::string& text);
  // Runs the main run loop for `seconds` of clock time.
  void advance(double seconds);
  // A paced host (a headless run of the program) never waits on real time longer than the
  // seconds it advances: open transfers do not hold the virtual clock (RunLoop::runForPaced).
  void setPaced(bool on) { paced_ = on; }
  // Runs what a touch or a key set going: the ready tasks, and the blocks dispatched to the
  // workers (for kSettleLimitSeconds of real time at most). Unpaced, the loop runs until idle
  // on a still clock (transfers included). Paced, open transfers are not waited for, and the
  // real time spent waiting for the workers moves the clock on and is taken from the next
  // advance: a script's run keeps to the length its waits give it, however long a worker
  // waits for a server. Both stop waiting once the program is asked to end
  // (base::RunLoop::requestEnd).
  void settle();
  static constexpr double kSettleLimitSeconds = 30;
  void enterBackground();
  void enterForeground();

  // The key window drawn now (presentation values) at the screen's scale; an empty image
  // (and one error line) without a key window.
  gfx::Image render();
  // render() as PNG into a file a person named (gfx::Image::writePngToNamedFile: whole or not at
  // all; a pipe, device, socket or folder at the path is refused); false on failure, why said in
  // `why` when given, else logged.
  bool writePng(const std::filesystem::path& path, std::string* why = nullptr);
  int renderCount() const { return renders_; }

 private:
  int redrawRequests_ = 0;
  int renders_ = 0;
  bool keyboardShown_ = false;
  bool paced_ = false;
  double settledAhead_ = 0;  // clock time settle() ran ahead of the script's waits
};

}  // namespace host
