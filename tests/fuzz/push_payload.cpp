// A push payload of any bytes, read as the command line reads its payload file and handed to
// the running application while it is active (the alert, and "Goto" when it offers it) and
// while it is in the background (the book page on coming back).
#include <memory>

#include "FuzzSupport.h"
#include "Shell/AppDelegate.h"
#include "Shell/Registration.h"
#include "Utilites/ToolUtility.h"
#include "base/UserDefaults.h"
#include "host/HeadlessHost.h"
#include "svc/Push.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/ViewController.h"

namespace {
struct Running {
  std::shared_ptr<host::HeadlessHost> host;
  std::shared_ptr<AppDelegate> app;

  Running() {
    registerImplementations();
    // A later launch: no first-use pages in the way.
    base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
    base::UserDefaults::standard().setBool("isHaveAddBook", true);
    host = host::HeadlessHost::install();
    app = AppDelegate::create();
    ui::Application::shared().setDelegate(app);
    ui::Application::shared().launch({});
    host->advance(0.5);
  }

  // Answers every alert (the last button: "Goto" where there are two) and closes every page
  // presented over the root.
  void settle() {
    for (int round = 0; round < 4; ++round) {
      for (const auto& alert : ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(alert->numberOfButtons() - 1, false);
      host->advance(0.5);
      auto root = app->window() ? ui::rootViewController(*app->window()) : nullptr;
      if (root && root->presentedViewController()) root->dismissViewController(false);
      host->advance(0.5);
    }
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Running running;
  auto file = fuzz::writeInput("push.json", fuzz::text(data, size));
  auto payload = svc::Push::readPayloadFile(file);
  if (!payload) return 0;
  auto& application = ui::Application::shared();
  application.receiveRemoteNotification(*payload);
  running.settle();
  application.enterBackground();
  application.receiveRemoteNotification(*payload);
  application.enterForeground();
  running.settle();
  FUZZ_CHECK(ui::AlertView::visibleAlerts().empty());
  return 0;
}
