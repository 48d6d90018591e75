#pragma once
// pelmaro-uidemo's "ol-pages" scene: the OL pages of the drawer edition's stores (a ranking's
// books, the categories, the search and a book page), reached from a small menu page at the
// root of a navigation stack. The pages talk to the servers start-up was pointed at (the
// stand-in under scripts/run and in sessions).
#include <memory>

namespace ui {
class NavigationController;
class Window;
}  // namespace ui

namespace uidemo {

// The navigation stack of the scene, its menu page at the root.
std::shared_ptr<ui::NavigationController> buildOLPagesScene();
// Installs the scene in the window.
bool startOLPagesScene(ui::Window& window);

}  // namespace uidemo
