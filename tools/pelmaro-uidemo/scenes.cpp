#include "scenes.h"

#include "scene_olpages.h"

namespace uidemo {
namespace {

bool keepStartup(ui::Window&) { return true; }

}  // namespace

// One line a scene, in the order --list shows them.
const std::vector<SystemScene>& systemScenes() {
  static const std::vector<SystemScene> scenes = {
      {"startup", "the window as start-up leaves it, as pelmaro shows it", keepStartup},
      {"ol-pages", "the drawer edition's OL store pages: a ranking's books, categories, search, a book page",
       startOLPagesScene},
  };
  return scenes;
}

}  // namespace uidemo
