#pragma once
// The drawer edition's scenes, run on the system's own start-up (a launched AppDelegate):
//   drawer       the window handed to the drawer container: the root with its shelf slot
//   drawer-menu  the same with the container's left side open on the menu
//   wifi         the Wi-Fi book transfer page presented over the container, its server
//                listening; prints "wifi-transfer-address: http://ADDR:PORT/?k=CODE"
#include <string>

class AppDelegate;

namespace uidemo {

bool installDrawerScene(AppDelegate& app);
bool installDrawerMenuScene(AppDelegate& app);
bool installWifiScene(AppDelegate& app);
// By name ("drawer", "drawer-menu", "wifi"); false for another name or when it fails.
bool installDrawerSceneNamed(const std::string& name, AppDelegate& app);

}  // namespace uidemo
