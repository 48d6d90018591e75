/*
 * Test entry point: sets the locale and main thread, parses test flags, fences off the user's data
 * folder, runs every test, then shuts down.
 */
#include <clocale>

#include <gtest/gtest.h>

#include "base/Dispatch.h"
#include "base/testing/TestEnvironment.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  base::setMainThread();
  ::testing::InitGoogleTest(&argc, argv);
  base::testing::refuseTheUsersDataFolder();
  int rc = RUN_ALL_TESTS();
  base::shutdown();
  return rc;
}
