// The font scenes:
//   fonts        the font manager page, presented over the drawer container as its menu's
//                "Font manage" does (the stand-in's catalogue and the uploaded fonts)
//   font-upload  the same page with "Wi-Fi上传" tapped: the upload panel slides in and then starts
//                its server on the port of "wifi_transfer_port"; prints
//                "font-upload-address: http://ADDR:PORT/?k=CODE" once it listens, or
//                "font-upload-address: none (...)" when the panel has no address to show (it
//                then runs no server); a server that cannot listen is said on stderr, the
//                panel (which says so too) shown, and the run failed (scenes.h). The tap comes
//                as the page is presented, so that a headless run, which settles until the
//                animations have run out, takes its picture of the panel in place with the
//                address printed.
#include "scene_fonts.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "Drawer/TransferServer.h"
#include "OlderPanels/Fonts/ResManagerViewController.h"
#include "OlderPanels/Fonts/XRFontWifiView.h"
#include "Shell/AppDelegate.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/RunLoop.h"
#include "scene_drawer.h"
#include "scenes.h"
#include "ui/DrawerController.h"

namespace uidemo {
namespace {

std::vector<std::shared_ptr<void>>& keep() {
  static auto* kept = new std::vector<std::shared_ptr<void>>();
  return *kept;
}

// The font page over the drawer container (scene_drawer.h); `shown` runs once it is presented.
bool presentFontPage(std::function<void(const std::shared_ptr<ResManagerViewController>&)> shown) {
  auto page = std::make_shared<ResManagerViewController>();
  keep().push_back(page);
  return presentOverDrawer(MCNavigationController::create(page), [page, shown = std::move(shown)] {
    if (shown) shown(page);
  });
}

// The upload panel slid in: its server's address, or why it has none.
void watchUploadPanel(const std::shared_ptr<ResManagerViewController>& page) {
  page->wifiClicked();
  // The panel starts its server when it has slid in; its label then shows the address, or why
  // there is none.
  std::weak_ptr<ResManagerViewController> weak = page;
  auto waiting = base::Timer::scheduled(0.1, true, [weak](base::Timer& timer) {
    auto page = weak.lock();
    auto panel = page ? page->wifiView() : nullptr;
    if (!panel) return;
    const std::string shown = panel->wifiDetailView()->ipLabel()->text();
    if (auto* server = panel->server(); server && server->isRunning()) {
      std::printf("font-upload-address: http://%s\n", server->shownAddress().c_str());
    } else if (shown == XRFontWifiDetailView::kNoWifi) {
      std::printf(
          "font-upload-address: none (no network interface with an address; the panel says \"%s\" and "
          "runs no server)\n",
          shown.c_str());
    } else if (!shown.empty()) {
      // The panel says its server did not start: the scene shows it and fails the run.
      std::fprintf(stderr, "font-upload scene: the upload server did not start (the panel says \"%s\")\n",
                   shown.c_str());
      markSceneFailed();
    } else {
      return;
    }
    std::fflush(stdout);
    timer.invalidate();
  });
  keep().push_back(waiting);
}

}  // namespace

bool startFontsScene(ui::Window&) { return presentFontPage({}); }

bool startFontUploadScene(ui::Window&) { return presentFontPage(watchUploadPanel); }

}  // namespace uidemo
