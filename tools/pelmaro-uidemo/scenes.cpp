#include "scenes.h"

#include "scene_drawer.h"

namespace uidemo {
namespace {

bool keepStartup(ui::Window&) { return true; }

}  // namespace

// One line a scene, in the order --list shows them.
const std::vector<SystemScene>& systemScenes() {
  static const std::vector<SystemScene> scenes = {
      {"startup", "the window as start-up leaves it, as pelmaro shows it", keepStartup},
      {"drawer", "the drawer edition's root: shelf and store flipped, the settings from its left button",
       startDrawerScene},
      {"drawer-menu", "the drawer container open on its left menu", startDrawerMenuScene},
      {"wifi", "the Wi-Fi book transfer page, its server listening (prints its address)", startWifiScene},
  };
  return scenes;
}

}  // namespace uidemo
