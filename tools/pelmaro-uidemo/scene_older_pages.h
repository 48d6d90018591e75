#pragma once
// pelmaro-uidemo's scenes of the older pages (see scene_older_pages.cpp): "points",
// "app-wall", "native-ad", "gallery" and "invitations". Each opens its page, once the system's
// start-up has settled, the way its caller in the drawer edition (or the reading screen) opens
// it, over the window's root view controller.
namespace ui {
class Window;
}

namespace uidemo {

bool startPointsScene(ui::Window& window);
bool startAppWallScene(ui::Window& window);
bool startNativeAdScene(ui::Window& window);
bool startGalleryScene(ui::Window& window);
bool startInvitationsScene(ui::Window& window);

}  // namespace uidemo
