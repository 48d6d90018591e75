#pragma once
// What the older pages' tests share: the stand-in with the maker's routes and the point rules
// and invitation routes, the store-review switch on, and a page presented modally as the root
// of a navigation stack over a plain screen, the way the drawer edition opens them.
#include <base/UserDefaults.h>
#include <standin/MakerRoutes.h>
#include <standin/RewardRoutes.h>
#include <ui/AlertView.h>
#include <ui/Window.h>

#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/MCNavigationController.h"
#include "src/Shell/ShellTestSupport.h"

namespace olderpanels {

// Knobs that answer with `status`, or only after `seconds`.
inline standin::Knobs statusKnob(int status) {
  standin::Knobs k;
  k.status = status;
  return k;
}
inline standin::Knobs delayKnob(double seconds) {
  standin::Knobs k;
  k.delay = seconds;
  return k;
}

class PagesTest : public shelltest::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::installMakerRoutes(server);
    invites = standin::installRewardRoutes(server);
    base::UserDefaults::standard().setBool("vq_bOnAppStore", true);
  }

  // Presents `page` in its own navigation stack and lets it load.
  template <class Page>
  std::shared_ptr<Page> present(std::shared_ptr<Page> page) {
    root = std::make_shared<shelltest::Root>();
    ui::setRootViewController(*ui().window(), MCNavigationController::create(root));
    root->presentViewController(MCNavigationController::create(page), false, nullptr);
    settle();
    return page;
  }
  // Runs the loop and lays the window out, as a frame on screen would.
  void settle(double seconds = 0.5) {
    runUntilIdle();
    runFor(seconds);
    runUntilIdle();
    ui().window()->layoutIfNeeded();
  }
  // The text of the shared toast or busy panel shown now ("" when none).
  static std::string toastText() {
    auto panel = JWAnimationView::current();
    return panel ? panel->labelText() : std::string();
  }

  std::shared_ptr<standin::InviteState> invites;
  std::shared_ptr<shelltest::Root> root;
};

}  // namespace olderpanels
