#pragma once
// pelmaro-uidemo's "older-reader" scene: the library's first book in the reading screen with
// the older tool bar installed, and a strip of scene buttons for the older panels that no
// control of the system opens (the bookmark panel, the popover font panel, the skin panel).
#include <memory>

namespace ui {
class ViewController;
class Window;
}  // namespace ui
class XRReadingViewController;

namespace uidemo {

// Presents the reading screen over `root` as the shelf does; null when the library is empty.
// The older tool bar and the scene buttons are put on once the book is open.
std::shared_ptr<XRReadingViewController> openOlderReader(const std::shared_ptr<ui::ViewController>& root);
// The scene: the shelf as start-up leaves it; the book opened from it shows the older tool bar.
bool startOlderReader(ui::Window& window);

}  // namespace uidemo
