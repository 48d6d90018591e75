/*
 * Checks the 2D affine transform, rectangle, 3D transform and color types against hand-worked
 * numbers. Most tests build values from static constructors and compare the result with expected
 * coordinates or components. Table-driven tests wrap each row in SCOPED_TRACE so a failure names
 * the row it came from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gfx/Color.h"
#include "gfx/Geometry.h"

using namespace gfx;

namespace {

// Compares each coordinate within eps rather than exactly, because rotations by pi/2 leave tiny
// rounding residues where cos should be zero.
void expectNear(Point a, Point b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
}  // namespace

// a.concat(b) applies a first, then b. For example, translate(10,5) takes (1,1) to (11,6), and
// scale(2,3) then gives (22,18).
TEST(AffineTransform, ConcatAppliesFirstThenSecond) {
  struct Row {
    const char* name;
    AffineTransform first, then;
    Point in, out;
  };
  std::vector<Row> rows = {
      {"translate then scale", AffineTransform::translation(10, 5), AffineTransform::scale(2, 3), {1, 1}, {22, 18}},
      {"scale then translate", AffineTransform::scale(2, 3), AffineTransform::translation(10, 5), {1, 1}, {12, 8}},
      // A quarter turn is clockwise on screen (y down): +x goes to +y.
      {"rotate then translate",
       AffineTransform::rotation(std::numbers::pi / 2),
       AffineTransform::translation(100, 0),
       {1, 0},
       {100, 1}},
      {"mirror of a page", AffineTransform(-1, 0, 0, 1, 320, 0), AffineTransform::identity(), {20, 7}, {300, 7}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    AffineTransform t = r.first.concat(r.then);
    expectNear(t.apply(r.in), r.out);
    // Composing first and applying once must agree with applying the two transforms in sequence.
    expectNear(t.apply(r.in), r.then.apply(r.first.apply(r.in)));
  }
}

// The translated, scaled and rotated variants act in the transform's own space before it. For
// example, scaled(2,2) takes (1,1) to (2,2), and the base translation then gives (52,62).
TEST(AffineTransform, TranslatedScaledRotatedActBeforeTheTransform) {
  AffineTransform base = AffineTransform::translation(50, 60);
  expectNear(base.scaled(2, 2).apply({1, 1}), {52, 62});
  expectNear(base.translated(1, 2).apply({0, 0}), {51, 62});
  // A half turn takes (1,0) to (-1,0), and adding (50,60) gives (49,60).
  expectNear(base.rotated(std::numbers::pi).apply({1, 0}), {49, 60});
  EXPECT_EQ(AffineTransform::rotation(std::numbers::pi / 2), AffineTransform(0, 1, -1, 0, 0, 0));
}

// Each inverse must undo its transform from both sides and must also return a sample point to
// where it started.
TEST(AffineTransform, InverseUndoesAndSingularHasNone) {
  std::vector<AffineTransform> rows = {
      AffineTransform::translation(3, -4),
      AffineTransform::scale(2, 0.5).concat(AffineTransform::rotation(0.3)).concat(AffineTransform::translation(7, 9)),
      AffineTransform(-1, 0, 0, 1, 320, 0),
      AffineTransform(1, 2, 3, 4, 5, 6),
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    auto inv = rows[i].inverted();
    ASSERT_TRUE(inv.has_value());
    EXPECT_TRUE(rows[i].concat(*inv).nearlyEquals(AffineTransform::identity(), 1e-12));
    EXPECT_TRUE(inv->concat(rows[i]).nearlyEquals(AffineTransform::identity(), 1e-12));
    expectNear(inv->apply(rows[i].apply({12.5, -3})), {12.5, -3}, 1e-9);
  }
  // A zero scale and the proportional rows (1,2) and (2,4) both give a zero determinant, so
  // neither has an inverse.
  EXPECT_FALSE(AffineTransform::scale(0, 1).inverted().has_value());
  EXPECT_FALSE(AffineTransform(1, 2, 2, 4, 0, 0).inverted().has_value());
}

// A quarter turn maps (x,y) to (-y,x), which puts the corners of 100x20 at x from -20 to 0 and y
// from 0 to 100.
TEST(Rect, BoundingBoxOfTransformedRect) {
  Rect r(0, 0, 100, 20);
  Rect turned = r.applying(AffineTransform::rotation(std::numbers::pi / 2));
  EXPECT_NEAR(turned.x(), -20, 1e-9);
  EXPECT_NEAR(turned.y(), 0, 1e-9);
  EXPECT_NEAR(turned.width(), 20, 1e-9);
  EXPECT_NEAR(turned.height(), 100, 1e-9);
}

TEST(Rect, IntersectionUnionContainmentAndInsets) {
  Rect a(0, 0, 100, 50), b(80, 40, 40, 40);
  // The overlap of 0..100 by 0..50 with 80..120 by 40..80 is 80..100 by 40..50.
  EXPECT_EQ(a.intersection(b), Rect(80, 40, 20, 10));
  EXPECT_TRUE(a.intersection(Rect(200, 0, 10, 10)).isNull());
  EXPECT_FALSE(a.intersects(Rect(100, 0, 10, 10)));  // sharing an edge only
  EXPECT_EQ(a.unite(b), Rect(0, 0, 120, 80));
  EXPECT_EQ(Rect::null().unite(b), b);
  EXPECT_TRUE(a.contains(Point(0, 0)));
  EXPECT_FALSE(a.contains(Point(100, 10)));  // max edge is outside
  EXPECT_EQ(Rect(10, 10, -5, -5).standardized(), Rect(5, 5, 5, 5));
  // The edges read top 5, left 8, bottom 0, right 2, which leaves a width of 100-8-2=90 and a
  // height of 50-5=45.
  EXPECT_EQ(a.inset(EdgeInsets(5, 8, 0, 2)), Rect(8, 5, 90, 45));
  // Taking 60 from each side of a width of 100 leaves a negative width, which yields a null rect.
  EXPECT_TRUE(a.insetBy(60, 0).isNull());
  // The rect spans 0.5..10.5 and 0.2..10.2, and rounding outward gives 0..11 on both axes.
  EXPECT_EQ(Rect(0.5, 0.2, 10, 10).integral(), Rect(0, 0, 11, 11));
}

TEST(Transform3D, AffinePartMatchesTheTwoDimensionalTransform) {
  Transform3D t = Transform3D::rotation(std::numbers::pi / 2, 0, 0, 1).concat(Transform3D::translation(5, 6, 0));
  EXPECT_TRUE(t.isAffine());
  EXPECT_TRUE(t.affine().nearlyEquals(
      AffineTransform::rotation(std::numbers::pi / 2).concat(AffineTransform::translation(5, 6))));
  auto inv = t.inverted();
  ASSERT_TRUE(inv);
  expectNear(inv->project(t.project({3, 4})), {3, 4});

  Transform3D persp;
  // A nonzero m34 makes projection divide by depth, so the transform is no longer affine.
  persp.m34() = -1.0 / 500;
  Transform3D turned = Transform3D::rotation(std::numbers::pi / 4, 0, 1, 0).concat(persp);
  EXPECT_FALSE(turned.isAffine());
  // The near half of a page turned about y grows, the far half shrinks.
  Point p = turned.project({100, 0});
  EXPECT_NE(p.x, Transform3D::rotation(std::numbers::pi / 4, 0, 1, 0).affine().apply(Point(100, 0)).x);
}

// A leading '#' is optional and case does not matter. Any length other than 3, 6 or 8 digits, or
// any non-hex digit, gives nullopt.
TEST(Color, FromHexReadsThreeSixAndEightDigits) {
  struct Row {
    const char* text;
    std::optional<Color> want;
  };
  std::vector<Row> rows = {
      {"fff", Color(1, 1, 1, 1)},
      {"3bb0fa", Color(0x3b / 255.0, 0xb0 / 255.0, 0xfa / 255.0, 1)},
      {"#3BB0FA", Color(0x3b / 255.0, 0xb0 / 255.0, 0xfa / 255.0, 1)},
      {"00000080", Color(0, 0, 0, 0x80 / 255.0)},
      {"f0", std::nullopt},
      {"12345g", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    auto c = Color::fromHex(r.text);
    ASSERT_EQ(c.has_value(), r.want.has_value());
    if (c) {
      EXPECT_TRUE(c->nearlyEquals(*r.want, 1e-12)) << c->toHex();
    }
  }
}

// Half alpha stores 128 in the top byte and scales red 1.0 down to 128. The round trip allows
// 1/128 because premultiplying loses precision.
TEST(Color, PremultipliedPixelRoundTrip) {
  Color c(1, 0.5, 0, 0.5);
  uint32_t px = c.premultipliedARGB();
  EXPECT_EQ(px >> 24, 128u);
  EXPECT_EQ((px >> 16) & 0xff, 128u);
  EXPECT_TRUE(Color::fromPremultipliedARGB(px).nearlyEquals(c, 1.0 / 128));
}
