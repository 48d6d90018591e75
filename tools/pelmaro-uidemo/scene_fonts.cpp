// The font scenes:
//   fonts        the font manager page, presented over the drawer container as its menu's
//                "Font manage" does (the stand-in's catalogue and the uploaded fonts)
//   font-upload  the same page with "Wi-Fi上传" tapped: the upload panel with its server
//                listening on the port of "wifi_transfer_port"; prints
//                "font-upload-address: http://ADDR:PORT/?k=CODE" once it listens
#include "scene_fonts.h"

#include <cstdio>
#include <memory>

#include "Drawer/TransferServer.h"
#include "OlderPanels/Fonts/ResManagerViewController.h"
#include "OlderPanels/Fonts/XRFontWifiView.h"
#include "Shell/AppDelegate.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/RunLoop.h"
#include "ui/DrawerController.h"

namespace uidemo {
namespace {

std::vector<std::shared_ptr<void>>& keep() {
  static auto* kept = new std::vector<std::shared_ptr<void>>();
  return *kept;
}

std::shared_ptr<ResManagerViewController> presentFontPage() {
  auto app = AppDelegate::shareApplicationDelegate();
  if (!app || !app->window()) {
    std::fprintf(stderr, "font scenes: no launched application\n");
    return nullptr;
  }
  app->changeWindowRootViewController(nullptr, false);
  auto container = app->mmController();
  if (!container) return nullptr;
  auto page = std::make_shared<ResManagerViewController>();
  container->presentViewController(MCNavigationController::create(page), false);
  keep().push_back(page);
  return page;
}

}  // namespace

bool startFontsScene(ui::Window&) { return presentFontPage() != nullptr; }

bool startFontUploadScene(ui::Window&) {
  auto page = presentFontPage();
  if (!page) return false;
  std::weak_ptr<ResManagerViewController> weak = page;
  base::RunLoop::main().performAfter(page.get(), 0.5, [weak] {
    auto p = weak.lock();
    if (!p) return;
    p->wifiClicked();
    // The panel starts its server when it has slid in.
    auto waiting = base::Timer::scheduled(0.1, true, [weak](base::Timer& timer) {
      auto page = weak.lock();
      auto panel = page ? page->wifiView() : nullptr;
      if (!panel) return;
      if (auto* server = panel->server(); server && server->isRunning()) {
        std::printf("font-upload-address: http://%s\n", server->shownAddress().c_str());
        std::fflush(stdout);
        timer.invalidate();
      } else if (panel->wifiDetailView()->ipLabel()->text().rfind("http", 0) != 0 &&
                 !panel->wifiDetailView()->ipLabel()->text().empty()) {
        std::fprintf(stderr, "font-upload scene: %s\n", panel->wifiDetailView()->ipLabel()->text().c_str());
        timer.invalidate();
      }
    });
    keep().push_back(waiting);
  });
  return true;
}

}  // namespace uidemo
