#pragma once
// pelmaro-uidemo's "older-reader" scene: a book opened from the shelf shows the reading screen with
// the older tool bar installed in the reading menu's place of its bottom bar, and a strip of scene
// buttons in the menu's navigation bar for the older panels that no control of the system opens
// (the bookmark panel, the popover font panel, the skin panel). Both show while the menu is open.
namespace ui {
class Window;
}  // namespace ui

namespace uidemo {

// The scene: the shelf as start-up leaves it; the book opened from it shows the older tool bar.
bool startOlderReader(ui::Window& window);

}  // namespace uidemo
