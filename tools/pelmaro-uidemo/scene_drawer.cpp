#include "scene_drawer.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "Drawer/FileImportViewController.h"
#include "Drawer/NetworkController.h"
#include "Drawer/TransferServer.h"
#include "ReadCore/Layout/TextReader.h"
#include "Reader/XRReadingViewController.h"
#include "Shell/AppDelegate.h"
#include "Utilites/NotificationNames.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "base/Bundle.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Settings.h"
#include "scenes.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"

namespace uidemo {
namespace {

// Once the reading screen has the book open (its reader placed, no move under way), says so on
// stdout, once, with the percent the screen shows: a run in a window tells its watcher from when
// on an end of the run finds the book open.
void reportOpenWhenPlaced(std::weak_ptr<XRReadingViewController> weak) {
  base::RunLoop::main().performAfter(nullptr, 0.1, [weak] {
    static bool reported = false;
    auto reading = weak.lock();
    if (!reading || reported) return;
    if (!reading->textReader() || reading->isWorking()) return reportOpenWhenPlaced(weak);
    reported = true;
    std::printf("handed-over-book: open at %.2f %%\n", reading->textReader()->getPercent());
    std::fflush(stdout);
  });
}

void reportHandedOverBookOpen() {
  static base::Observation entered;
  entered = base::NotificationCenter::defaultCenter().addObserver(
      notify::kEnterReading, nullptr, [](const base::Notification&) {
        auto app = AppDelegate::shareApplicationDelegate();
        if (auto reading = std::dynamic_pointer_cast<XRReadingViewController>(app ? app->readingVC() : nullptr)) {
          // The reading screen is shown; its book opens on a worker from now on.
          std::printf("handed-over-book: opening\n");
          std::fflush(stdout);
          reportOpenWhenPlaced(reading);
        }
      });
}

bool installDrawerScene(AppDelegate& app) {
  app.changeWindowRootViewController(nullptr, false);
  if (!app.mmController()) return false;
  // The setting "drawer_handover" names a file that another application hands over once the
  // grid shelf is in place (a relative path from the working folder).
  const std::string handed = base::Settings::string("drawer_handover", "");
  if (!handed.empty()) {
    std::error_code ec;
    const auto path = std::filesystem::absolute(handed, ec);
    if (ec || !std::filesystem::exists(path)) {
      std::fprintf(stderr, "drawer scene: no file to hand over at %s\n", handed.c_str());
      return false;
    }
    reportHandedOverBookOpen();
    ui::Application::shared().openURLFromOutside("file://" + path.string(), "org.example.files");
  }
  return true;
}

bool installDrawerMenuScene(AppDelegate& app) {
  if (!installDrawerScene(app)) return false;
  // Nothing in the system opens the drawer; the scene opens it to show the menu.
  app.mmController()->openDrawerSide(ui::DrawerSide::Left, false);
  return true;
}

void reportWifiPage(const std::shared_ptr<FileImportViewController>& page, bool connected) {
  auto* server = page->server();
  if (!server || !server->isRunning()) {
    // The page shows why in its own words; the scene shows the page and fails the run.
    std::fprintf(stderr, "wifi scene: the transfer server did not start (the page says \"%s\")\n",
                 base::Bundle::localizedString("The transfer server did not start").c_str());
    markSceneFailed();
    return;
  }
  if (connected) {
    std::printf("wifi-transfer-address: http://%s\n", server->shownAddress().c_str());
  } else {
    // The page shows no address either: it asks for a network. Its server runs all the same, on
    // the loopback.
    std::printf(
        "wifi-transfer-address: none (no network interface with an address; the page says \"%s\"; its "
        "server listens on 127.0.0.1:%d)\n",
        base::Bundle::localizedString("Please connect Wi-Fi").c_str(), server->port());
  }
  std::fflush(stdout);
}

bool withApplication(bool (*install)(AppDelegate&)) {
  auto app = AppDelegate::shareApplicationDelegate();
  if (!app || !app->window()) {
    std::fprintf(stderr, "drawer scenes: no launched application\n");
    return false;
  }
  return install(*app);
}

}  // namespace

bool presentOverDrawer(const std::shared_ptr<ui::ViewController>& page, std::function<void()> shown) {
  auto app = AppDelegate::shareApplicationDelegate();
  if (!app || !app->window()) {
    std::fprintf(stderr, "drawer scenes: no launched application\n");
    return false;
  }
  if (!installDrawerScene(*app)) return false;
  // The shelf scheduled its tutorial as a perform due now; performs due at one time run in the
  // order they were scheduled, so the page's comes after it. It is scheduled from a posted task:
  // a headless run waits for posted tasks (not for performs) before it takes its picture.
  base::RunLoop::main().post([page, shown = std::move(shown)]() mutable {
    base::RunLoop::main().performAfter(nullptr, 0, [page, shown = std::move(shown)] {
      auto app = AppDelegate::shareApplicationDelegate();
      std::shared_ptr<ui::ViewController> over = app ? app->mmController() : nullptr;
      if (!over) return;
      while (auto presented = over->presentedViewController()) over = presented;
      over->presentViewController(page, false);
      if (shown) shown();
    });
  });
  return true;
}

bool startDrawerScene(ui::Window&) { return withApplication(installDrawerScene); }
bool startDrawerMenuScene(ui::Window&) { return withApplication(installDrawerMenuScene); }
bool startWifiScene(ui::Window&) {
  auto page = std::make_shared<FileImportViewController>();
  const bool connected = NetworkController::localWifiIPAddress() != "error";
  page->setBConnected(connected);
  return presentOverDrawer(MCNavigationController::create(page),
                           [page, connected] { reportWifiPage(page, connected); });
}

}  // namespace uidemo
