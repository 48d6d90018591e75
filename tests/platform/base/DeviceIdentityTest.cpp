/*
 * Checks that the advertising and vendor identifiers are distinct, stable, UUID-shaped strings,
 * and that the system version is read from settings.
 */
#include <gtest/gtest.h>

#include "base/DeviceIdentity.h"
#include "base/Settings.h"
#include "base/testing/TestEnvironment.h"

namespace {

class DeviceIdentityTest : public base::testing::TestEnvironment {};

TEST_F(DeviceIdentityTest, IdentifiersAreStableAndDistinct) {
  const std::string ad = base::DeviceIdentity::advertisingIdentifier();
  const std::string vendor = base::DeviceIdentity::vendorIdentifier();
  EXPECT_EQ(ad.size(), 36u);
  // Index 14 holds the UUID version digit.
  EXPECT_EQ(ad[14], '4');
  EXPECT_NE(ad, vendor);
  EXPECT_EQ(base::DeviceIdentity::advertisingIdentifier(), ad);
}

TEST_F(DeviceIdentityTest, SystemVersionComesFromSettings) {
  EXPECT_EQ(base::DeviceIdentity::systemVersion(), "8.0");
  base::Settings::set("system_version", "6.1.3");
  // "6.1.3" reads as 6.1.
  EXPECT_EQ(base::DeviceIdentity::systemVersionNumber(), 6.1);
}

}  // namespace
