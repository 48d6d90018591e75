#pragma once
// The drawer edition's scenes, run on the system's own start-up (a launched AppDelegate):
//   drawer       the window handed to the drawer container: the root with its shelf slot; with
//                the setting "drawer_handover" (a file path), that file handed over to it;
//                "handed-over-book: opening" printed once the reading screen is shown (its book
//                opening on a worker), and once it has the book open, "handed-over-book: open at
//                P %" (P the percent it shows, two decimals)
//   drawer-menu  the same with the container's left side open on the menu
//   wifi         the Wi-Fi book transfer page presented over the container, its server
//                listening; prints "wifi-transfer-address: http://ADDR:PORT/?k=CODE", or, without
//                a network interface with an address (the page asks for one),
//                "wifi-transfer-address: none (...)"; a server that cannot listen is said on
//                stderr, the page (which says so too) shown, and the run failed (scenes.h)
#include <functional>
#include <memory>
#include <string>

namespace ui {
class ViewController;
class Window;
}  // namespace ui

namespace uidemo {

// The scene table's entries (scenes.cpp); each asks the application object for the window.
bool startDrawerScene(ui::Window& window);
bool startDrawerMenuScene(ui::Window& window);
bool startWifiScene(ui::Window& window);

// Hands the window to the drawer container and, on the turn after, presents `page` (without
// animation) over what the container then shows, and runs `shown`. The container's shelf loads
// with it and, on a fresh home, presents the welcome tutorial on that next turn: a page presented
// at once would take the tutorial's place and the tutorial would be refused; so the page lies over
// the tutorial, as the scenes that present over the tab root lie over its welcome pages. False,
// having said why, when there is no launched application.
bool presentOverDrawer(const std::shared_ptr<ui::ViewController>& page, std::function<void()> shown);

}  // namespace uidemo
