/*
 * Checks how the selected screen profile sets the screen class number, the screen width, the view
 * bounds and the scale of named images. Each test switches profiles with useScreenProfile, and
 * TearDown restores the 375x667 phone so later tests start from the same screen.
 */
#include <gtest/gtest.h>

#include "Utilites/ToolUtility.h"
#include "Utilites/UIDeviceResolutions.h"
#include "Utilites/UIImageEx.h"
#include "base/testing/TestEnvironment.h"
#include "ui/Device.h"
#include "ui/Screen.h"

namespace {

class ScreenTest : public base::testing::TestEnvironment {
 protected:
  void TearDown() override {
    ui::useScreenProfile(ui::ScreenProfile::Phone375x667);
    base::testing::TestEnvironment::TearDown();
  }
};

TEST_F(ScreenTest, ScreenClassForEachProfile) {
  struct Row {
    ui::ScreenProfile profile;
    int32_t expected;
    double width;
  };
  for (auto row : std::vector<Row>{{ui::ScreenProfile::Phone320x480, 2, 320},
                                   {ui::ScreenProfile::Phone320x568, 3, 320},
                                   {ui::ScreenProfile::Phone375x667, 6, 375},
                                   {ui::ScreenProfile::Phone414x736, 7, 414},
                                   {ui::ScreenProfile::Pad768x1024, 5, 768}}) {
    SCOPED_TRACE(row.expected);
    ui::useScreenProfile(row.profile);
    EXPECT_EQ(UIDeviceResolutions::currentResolution(), row.expected);
    EXPECT_EQ(mainScreenWidth(), row.width);
    EXPECT_EQ(ToolUtility::viewBoundRect().size.width, row.width);
  }
  // resolutionFor reaches classes that the profiles do not cover: a 480-point phone gives 1 at
  // scale 1 or 0, and a 1024-point pad at scale 1 gives 4.
  EXPECT_EQ(UIDeviceResolutions::resolutionFor(false, 480, 1), 1);
  EXPECT_EQ(UIDeviceResolutions::resolutionFor(false, 480, 0), 1);
  EXPECT_EQ(UIDeviceResolutions::resolutionFor(true, 1024, 1), 4);
}

TEST_F(ScreenTest, NamedImagesFollowTheScreenClass) {
  ui::useScreenProfile(ui::ScreenProfile::Phone320x480);
  auto at2 = UIImageEx::imageNamed("nav_back_n");
  ASSERT_FALSE(at2.isEmpty());
  EXPECT_EQ(at2.scale(), 2);

  ui::useScreenProfile(ui::ScreenProfile::Phone414x736);
  auto at3 = UIImageEx::imageNamed("nav_back_n");
  ASSERT_FALSE(at3.isEmpty());
  EXPECT_EQ(at3.scale(), 3);
  // The 2x and 3x images differ in pixels but keep the same point size.
  EXPECT_EQ(at3.size(), at2.size());

  expectErrorLog("no image named");
  // A missing name yields an empty image and logs the expected error.
  EXPECT_TRUE(UIImageEx::imageNamed("no-such-image").isEmpty());
}

TEST_F(ScreenTest, ColourImageIsOnePointAtTheScreenScale) {
  auto image = UIImageEx::imageWithColor(gfx::Color(1, 0, 0, 0.5));
  EXPECT_EQ(image.size(), gfx::Size(1, 1));
  // One point becomes 2 pixels, which matches the scale of the 375x667 profile restored after each
  // test.
  EXPECT_EQ(image.pixelWidth(), 2);
  EXPECT_FALSE(image.isOpaque());
}

}  // namespace
