/*
 * These tests check that `ToolUtility::setLeftBackNavItem` gives a controller two left bar items.
 * The first is a fixed space of width -10; the second is a 20 by 30 custom button whose tap runs
 * the given action exactly once.
 */
#include <gtest/gtest.h>

#include "Utilites/ToolUtility.h"
#include "gfx/FontRegistry.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ViewController.h"
#include "ui/testing/Harness.h"

namespace {

class BackButtonTest : public ui::testing::UITest {};

TEST_F(BackButtonTest, FixedSpaceThenTheButtonWhichRunsTheAction) {
  auto root = std::make_shared<ui::ViewController>();
  auto nav = ui::NavigationController::create(root);
  ui::setRootViewController(*ui().window(), nav);
  int backs = 0;
  ToolUtility::setLeftBackNavItem(*root, [&] { ++backs; });

  const auto& items = root->navigationItem().leftBarButtonItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->width(), -10);
  auto button = std::dynamic_pointer_cast<ui::Button>(items[1]->customView());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->bounds().size, gfx::Size(20, 30));

  // Layout runs first so that the tap lands on a button placed in the window.
  ui().window()->layoutIfNeeded();
  ui().tap(*button);
  EXPECT_EQ(backs, 1);
}

}  // namespace
