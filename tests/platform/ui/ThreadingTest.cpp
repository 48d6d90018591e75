/*
 * Death tests checking that changing a view property or starting an animation from a spawned
 * thread aborts with a message that the call was made off the main thread.
 */
#include <thread>

#include "ui/View.h"
#include "ui/testing/Harness.h"

namespace {

class UIThreading : public ui::testing::UITest {};

TEST_F(UIThreading, ViewsDieWhenTouchedOffTheMainThread) {
  // The threadsafe style re-runs the test binary for each death check instead of only forking,
  // which suits checks that start threads of their own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto v = std::make_shared<ui::View>(gfx::Rect(0, 0, 10, 10));
  EXPECT_DEATH(
      {
        std::thread t([&] { v->setAlpha(0.5); });
        t.join();
      },
      "called off the main thread");
  EXPECT_DEATH(
      {
        std::thread t([&] { ui::View::animate(0.3, [] {}); });
        t.join();
      },
      "called off the main thread");
}

}  // namespace
