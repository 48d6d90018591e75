#pragma once
// The application launched into the drawer edition against the download stand-in (with the
// analytics routes and a free port for the transfer server): what the drawer shell's and the
// grid shelf's tests share.
#include <memory>

#include "Drawer/RootViewController.h"
#include "Shell/AppDelegate.h"
#include "Utilites/ToolUtility.h"
#include "base/Settings.h"
#include "base/UserDefaults.h"
#include "src/Store/DownloadTestSupport.h"
#include "ui/Application.h"
#include "ui/DrawerController.h"
#include "ui/NavigationController.h"

namespace drawertest {

class DrawerApp : public downloadtest::DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    base::Settings::set("analytics_config_url", server.url("/analytics/online_config"));
    base::Settings::set("analytics_ping_base", server.url("/analytics"));
    base::Settings::set("wifi_transfer_port", "0");
  }
  void TearDown() override {
    if (app) ui::Application::shared().terminate();
    DownloadTest::TearDown();
  }
  // A later launch of this version (no first-launch tutorial), handed to the drawer edition.
  void launchDrawer() {
    base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
    base::UserDefaults::standard().setBool("isHaveAddBook", true);
    app = AppDelegate::create();
    ui::Application::shared().setDelegate(app);
    ui::Application::shared().launch({});
    runFor(0.1);
    app->changeWindowRootViewController(nullptr, false);
    ui().advance(0.5);
    root = std::dynamic_pointer_cast<RootViewController>(app->mmController()->centerViewController());
    ASSERT_TRUE(root);
  }
  // What the drawer container presents, and the top page of a presented navigation stack.
  std::shared_ptr<ui::ViewController> presented() { return app->mmController()->presentedViewController(); }
  std::shared_ptr<ui::ViewController> presentedTop() {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presented());
    return nav ? nav->topViewController() : nullptr;
  }

  std::shared_ptr<AppDelegate> app;
  std::shared_ptr<RootViewController> root;
};

}  // namespace drawertest
