#pragma once
// pelmaro-uidemo's older-store scenes: "ol-store" (the OL store's root, the drawer root's store
// while the store is live), "xr-store" (the XR store, its store while the store is under
// review) and "tb-store" (the TB store's root, which nothing in the drawer edition opens; the
// scene turns the colour switch "MutiColorMode" on when it was never set), each
// as the root of a navigation stack dressed as the drawer root's store stack. The stores talk to
// the servers start-up was pointed at (the stand-in under scripts/run and in sessions).
namespace ui {
class Window;
}  // namespace ui

namespace uidemo {

bool startOLStoreScene(ui::Window& window);
bool startXRStoreScene(ui::Window& window);
bool startTBStoreScene(ui::Window& window);

}  // namespace uidemo
