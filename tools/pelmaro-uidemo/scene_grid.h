#pragma once
// pelmaro-uidemo's "grid" scene (see scene_grid.cpp).
#include <functional>
#include <memory>
#include <vector>

namespace ui {
class Window;
}
class CustomGridView;

namespace uidemo {

struct GridScene {
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<CustomGridView> grid;
  std::vector<std::shared_ptr<void>> keep;  // the data source (held weakly by the grids)
};

// A shelf of books and folders in the drawer edition's grid, in a key window.
std::shared_ptr<GridScene> buildGridScene(const std::shared_ptr<ui::Window>& window);
// Opens a folder (animated) and lets it settle; false (with a line on stderr) when the
// folder did not open or does not fit the window.
bool runGridScript(GridScene& scene, const std::function<void(double)>& advance);

}  // namespace uidemo
