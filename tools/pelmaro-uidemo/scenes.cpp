#include "scenes.h"

namespace uidemo {
namespace {

bool keepStartup(ui::Window&) { return true; }

}  // namespace

// One line a scene, in the order --list shows them.
const std::vector<SystemScene>& systemScenes() {
  static const std::vector<SystemScene> scenes = {
      {"startup", "the window as start-up leaves it, as pelmaro shows it", keepStartup},
  };
  return scenes;
}

}  // namespace uidemo
