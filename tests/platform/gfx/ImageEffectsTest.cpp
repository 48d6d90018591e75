// Blur effects: what spreads, what stays, and how tint and saturation change the colours.
#include <gtest/gtest.h>

#include "base/testing/TestEnvironment.h"
#include "gfx/ImageContext.h"
#include "gfx/ImageEffects.h"

using namespace gfx;

namespace {

class ImageEffectsTest : public base::testing::TestEnvironment {};

// 100 x 40 points at scale 2: black on the left half, white on the right.
Image halves() {
  return ImageContext::render({100, 40}, true, 2, [](Canvas& c) {
    c.setFillColor(Color::white());
    c.fillRect({0, 0, 100, 40});
    c.setFillColor(Color::black());
    c.fillRect({0, 0, 50, 40});
  });
}

TEST_F(ImageEffectsTest, BlurSpreadsAnEdgeByItsRadiusAndKeepsFarPixels) {
  const Image in = halves();
  const Image out = applyBlurEffect(in, {8, std::nullopt, 1});
  ASSERT_EQ(out.pixelWidth(), in.pixelWidth());
  ASSERT_EQ(out.pixelHeight(), in.pixelHeight());
  EXPECT_TRUE(out.isOpaque());
  const int y = 40;
  EXPECT_NEAR(out.pixelColor(100, y).r, 0.5, 0.05) << "the edge itself becomes mid grey";
  EXPECT_GT(out.pixelColor(100 - 8, y).r, 0.05) << "dark side near the edge is lightened";
  EXPECT_LT(out.pixelColor(100 + 8, y).r, 0.95) << "light side near the edge is darkened";
  EXPECT_LT(out.pixelColor(4, y).r, 0.01) << "far from the edge nothing changes";
  EXPECT_GT(out.pixelColor(196, y).r, 0.99);
  // Uniform rows: the blur is the same down every column.
  EXPECT_NEAR(out.pixelColor(96, 0).r, out.pixelColor(96, 79).r, 0.01);
}

TEST_F(ImageEffectsTest, TintAndSaturationFollowTheEffect) {
  const Image red = ImageContext::render({10, 10}, true, 1, [](Canvas& c) {
    c.setFillColor(Color(0.8, 0.4, 0.4));
    c.fillRect({0, 0, 10, 10});
  });
  const Color grey = applyBlurEffect(red, {0, std::nullopt, 0}).pixelColor(5, 5);
  EXPECT_NEAR(grey.r, grey.g, 0.01) << "saturation 0 leaves grey";
  EXPECT_NEAR(grey.g, grey.b, 0.01);
  const Color strong = applyBlurEffect(red, {0, std::nullopt, 1.8}).pixelColor(5, 5);
  EXPECT_GT(strong.r - strong.g, 0.4 + 0.1) << "saturation above 1 widens the gap between channels";

  // The strong shelf blur: black at alpha 0.4 over the picture darkens white to 0.6.
  const Image white = Image::withColor(Color::white(), {20, 20}, 1);
  const Color dim = applyBlurEffect(white, {60, Color(0, 0, 0, 0.4), 1.8}).pixelColor(10, 10);
  EXPECT_NEAR(dim.r, 0.6, 0.02);
  const Color light =
      applyBlurEffect(Image::withColor(Color::black(), {20, 20}, 1), BlurEffect::light()).pixelColor(10, 10);
  EXPECT_NEAR(light.r, 0.3, 0.02) << "the light effect lays white at 0.3 over";
  EXPECT_TRUE(applyBlurEffect(Image(), BlurEffect::dark()).isEmpty());
}

}  // namespace
