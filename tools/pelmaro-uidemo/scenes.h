#pragma once
// The scenes of pelmaro-uidemo that run the whole system: each one, once start-up has settled,
// takes the window and shows a screen that start-up never installs. A scene lives in a file of
// its own beside this one and has one line in the table in scenes.cpp.
#include <vector>

namespace ui {
class Window;
}

namespace uidemo {

struct SystemScene {
  const char* name;
  const char* summary;
  // Shows the scene's screen in the key window; false (with an error line) when it cannot.
  bool (*start)(ui::Window& window);
};

const std::vector<SystemScene>& systemScenes();

// A scene whose screen shows but cannot do what the scene is for (the Wi-Fi scenes' server
// cannot listen: the screen says so in its own words) says why on stderr and marks the run
// failed: pelmaro-uidemo then ends with status 1, the screen shown all the same (headless, its
// script played and its picture written).
void markSceneFailed();
bool sceneFailed();

}  // namespace uidemo
