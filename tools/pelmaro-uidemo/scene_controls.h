#pragma once
// pelmaro-uidemo's "controls" scene (see scene_controls.cpp).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Geometry.h"
#include "ui/Touch.h"

namespace ui {
class Window;
class TextField;
class ScrollView;
class PageControl;
class TableView;
class Button;
}  // namespace ui

namespace uidemo {

struct ControlsScene {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ui::ScrollView> pager;
  std::shared_ptr<ui::PageControl> dots;
  std::shared_ptr<ui::TableView> table;
  std::shared_ptr<ui::Button> button;
  std::string alertAnswer;
  std::vector<std::shared_ptr<void>> keep;  // delegates and data sources (held weakly by the views)
};

// Builds the scene into a key window the size of the screen.
std::shared_ptr<ControlsScene> buildControlsScene(const std::shared_ptr<ui::Window>& window);

// What the headless script needs from its host (window coordinates, virtual seconds).
struct Driver {
  std::function<void(double seconds)> advance;
  std::function<void(gfx::Point from, gfx::Point to, double seconds, int steps)> drag;
  std::function<void(gfx::Point at)> tap;
  std::function<void(const std::string& text)> type;
};

// Pages the carousel, flicks the table, types into the field and opens the alert; false
// (with a line on stderr for each) when one of them did not happen.
bool runControlsScript(ControlsScene& scene, const Driver& drive);

// A Driver over a headless host's touch, type and advance calls.
template <class Host>
Driver driverFor(Host& host) {
  Driver d;
  d.advance = [&host](double s) { host.advance(s); };
  d.drag = [&host](gfx::Point from, gfx::Point to, double seconds, int steps) {
    host.touch(1, ui::TouchPhase::Began, from);
    for (int i = 1; i <= steps; ++i) {
      host.advance(seconds / steps);
      const double t = double(i) / steps;
      host.touch(1, ui::TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    host.touch(1, ui::TouchPhase::Ended, to);
  };
  d.tap = [&host](gfx::Point at) {
    host.touch(1, ui::TouchPhase::Began, at);
    host.advance(0.05);
    host.touch(1, ui::TouchPhase::Ended, at);
    host.advance(0.05);
  };
  d.type = [&host](const std::string& text) { host.type(text); };
  return d;
}

}  // namespace uidemo
