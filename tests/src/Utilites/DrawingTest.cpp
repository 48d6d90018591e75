/*
 * These tests render `UIViewRKQuartz` shapes into a 40 by 40 image and sample pixels to check
 * fills and strokes. The shapes use the canvas's fill and stroke colours. They also check where
 * `pathwithFrame` starts a rounded outline and that a zero radius keeps the frame as its bounds.
 */
#include <gtest/gtest.h>

#include "Utilites/UIViewRKQuartz.h"
#include "base/testing/TestEnvironment.h"
#include "gfx/ImageContext.h"

namespace {

class DrawingTest : public base::testing::TestEnvironment {};

TEST_F(DrawingTest, ShapesFillAndStrokeWithTheCanvasColours) {
  auto image = gfx::ImageContext::render({40, 40}, false, 1, [](gfx::Canvas& c) {
    c.setFillColor(gfx::Color::red());
    c.setStrokeColor(gfx::Color::blue());
    c.setLineWidth(2);
    UIViewRKQuartz::drawRectangle(c, gfx::Rect(5, 5, 10, 10));
    UIViewRKQuartz::drawCircleWithCenter(c, {30, 30}, 6);
    // At y 39.5 the line is centred on the bottom pixel row, which is sampled below.
    UIViewRKQuartz::drawLineFrom(c, {0, 39.5}, {40, 39.5});
    EXPECT_EQ(c.lineWidth(), 2);  // the hairline does not leak into later drawing
  });
  EXPECT_TRUE(image.pixelColor(10, 10).nearlyEquals(gfx::Color::red()));       // inside: filled
  // Pixel (5, 10) lies on the square's left edge, where the 2-wide stroke overlaps the fill. The
  // wider tolerance allows for that blend.
  EXPECT_TRUE(image.pixelColor(5, 10).nearlyEquals(gfx::Color::blue(), 0.3));  // edge: stroked
  EXPECT_TRUE(image.pixelColor(30, 30).nearlyEquals(gfx::Color::red()));
  // Pixel (20, 25) lies outside the square (x 5 to 15) and outside the circle (x and y 24 to 36).
  EXPECT_TRUE(image.pixelColor(20, 25).isClear());
  EXPECT_GT(image.pixelColor(20, 39).a, 0.1);  // the line is drawn
}

TEST_F(DrawingTest, PathWithFrameStartsAfterTheTopLeftCorner) {
  auto plain = pathwithFrame(gfx::Rect(0, 0, 20, 10), 0);
  auto rounded = pathwithFrame(gfx::Rect(0, 0, 20, 10), 3);
  ASSERT_FALSE(rounded.elements().empty());
  EXPECT_EQ(rounded.elements().front().op, gfx::Path::Op::Move);
  // With radius 3 the outline begins at x = 3 on the top edge, just past the corner arc.
  EXPECT_EQ(rounded.elements().front().p[0], gfx::Point(3, 0));
  EXPECT_EQ(plain.bounds(), gfx::Rect(0, 0, 20, 10));
}

}  // namespace
