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

}  // namespace uidemo
