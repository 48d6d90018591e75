// A scripted session against the whole application, as `pelmaro --input` plays it: a tap on
// the store tab, then a picture of the window.
#include <gtest/gtest.h>

#include "Shell/AppDelegate.h"
#include "Shell/HVZRootVC.h"
#include "Utilites/ToolUtility.h"
#include "base/Files.h"
#include "base/UserDefaults.h"
#include "gfx/Image.h"
#include "host/HeadlessHost.h"
#include "host/Script.h"
#include "src/Shell/ShellTestSupport.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace {

class ScriptedSession : public shelltest::StandinTest {};

TEST_F(ScriptedSession, TapsTheStoreTabAndTakesAPicture) {
  base::UserDefaults::standard().setString("curVersion", ToolUtility::appVersionNumberDisplayString());
  base::UserDefaults::standard().setBool("isHaveAddBook", true);
  auto host = host::HeadlessHost::install();
  auto app = AppDelegate::create();
  ui::Application::shared().setDelegate(app);
  ui::Application::shared().launch({});
  host->advance(0.5);
  auto nav = std::dynamic_pointer_cast<ui::NavigationController>(ui::rootViewController(*app->window()));
  ASSERT_TRUE(nav && !nav->viewControllers().empty());
  auto root = std::dynamic_pointer_cast<HVZRootVC>(nav->viewControllers().front());
  ASSERT_TRUE(root);
  ASSERT_EQ(root->selectedIndex(), 0);

  const auto picture = outputDir() / "script-store-tab.png";
  const auto parsed = host::parseScript(
      "# the middle tab of the bar at the bottom\n"
      "tap 187 642\n"
      "wait 1\n"
      "shot " +
      picture.string() + "\n");
  ASSERT_FALSE(parsed.error) << parsed.error->describe();
  auto failed = host::runScript(*host, parsed.commands);
  ASSERT_FALSE(failed) << failed->describe();
  EXPECT_EQ(root->selectedIndex(), 1);
  auto image = gfx::Image::fromFile(picture, 2);
  ASSERT_FALSE(image.isEmpty());
  EXPECT_EQ(image.pixelWidth(), 750);
  EXPECT_EQ(image.pixelHeight(), 1334);
}

}  // namespace
