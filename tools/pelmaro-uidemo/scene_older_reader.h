#pragma once
// pelmaro-uidemo's "older-reader" scene: a book opened from the shelf shows the reading screen with
// the older tool bar installed, and a strip of scene buttons for the older panels that no
// control of the system opens (the bookmark panel, the popover font panel, the skin panel).
namespace ui {
class Window;
}  // namespace ui

namespace uidemo {

// The scene: the shelf as start-up leaves it; the book opened from it shows the older tool bar.
bool startOlderReader(ui::Window& window);

}  // namespace uidemo
