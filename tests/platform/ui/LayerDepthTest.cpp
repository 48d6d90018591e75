// Layers with depth: a layer turned about its left edge under a perspective sublayer
// transform is drawn foreshortened (its far edge shorter than its near edge), one turned
// away is left out unless double-sided, and the turn animates on the virtual clock. Also
// the fixed-height rounded progress bar.
#include <cmath>

#include "ui/RoundedProgressView.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

using gfx::Color;
using gfx::Rect;

namespace {

class Perspective : public ui::testing::UITest {
 protected:
  // A holder filling the window with m34 = -1/1500 and a red 200 x 300 card at (50, 100)
  // that turns about its left edge.
  void build() {
    holder = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    holder->setBackgroundColor(Color::white());
    gfx::Transform3D p;
    p.m34() = -1.0 / 1500;
    holder->layer().setSublayerTransform(p);
    card = std::make_shared<ui::View>(Rect(0, 0, 200, 300));
    card->setBackgroundColor(Color::red());
    card->layer().setAnchorPoint({0, 0});
    card->layer().setPosition({50, 100});
    holder->addSubview(card);
    ui().window()->addSubview(holder);
  }
  // The red run of column x: its height in points (0 when none).
  double redHeight(const gfx::Image& img, double x) {
    int n = 0;
    for (int y = 0; y < img.pixelHeight(); ++y) {
      Color c = img.pixelColor(int(x * img.scale()), y);
      if (c.r > 0.8 && c.g < 0.3) ++n;
    }
    return n / img.scale();
  }
  // The rightmost red column in points.
  double redRight(const gfx::Image& img) {
    const int y = int(250 * img.scale());
    for (int x = img.pixelWidth() - 1; x >= 0; --x) {
      Color c = img.pixelColor(x, y);
      if (c.r > 0.8 && c.g < 0.3) return (x + 1) / img.scale();
    }
    return 0;
  }
  std::shared_ptr<ui::View> holder, card;
};

TEST_F(Perspective, ATurnedLayerIsForeshortenedNotScaledFlat) {
  build();
  auto flat = ui().render();
  EXPECT_NEAR(redHeight(flat, 60), 300, 1);
  EXPECT_NEAR(redHeight(flat, 240), 300, 1);

  card->layer().setTransform(gfx::Transform3D::rotation(-60 * M_PI / 180, 0, 1, 0));
  auto turned = ui().render();
  const double nearEdge = redHeight(turned, 52), right = redRight(turned);
  EXPECT_NEAR(nearEdge, 300, 3) << "the hinge stays where it was";
  ASSERT_GT(right, 60);
  ASSERT_LT(right, 250) << "the card is narrower seen at an angle";
  const double farEdge = redHeight(turned, right - 2);
  EXPECT_GT(std::abs(farEdge - nearEdge), 10) << "a flat scale would keep both edges the same height";
  ui().screenshot("perspective-card-60");
}

TEST_F(Perspective, AFaceTurnedAwayShowsOnlyWhenDoubleSided) {
  build();
  card->layer().setTransform(gfx::Transform3D::rotation(-120 * M_PI / 180, 0, 1, 0));
  // Seen from behind the card lies left of its hinge.
  EXPECT_GT(redHeight(ui().render(), 40), 100);
  card->layer().setDoubleSided(false);
  EXPECT_EQ(redHeight(ui().render(), 40), 0);
}

TEST_F(Perspective, TheTurnAnimatesOnTheVirtualClock) {
  build();
  ui::BasicAnimation turn("transform.rotation.y", ui::AnimationValue(0.0), ui::AnimationValue(-84 * M_PI / 180));
  turn.duration = 0.8;
  turn.fillMode = ui::FillMode::Forwards;
  turn.removedOnCompletion = false;
  card->layer().addAnimation(turn);
  const double start = redRight(ui().render());
  ui().advance(0.4);
  const double middle = redRight(ui().render());
  ui().advance(0.5);
  const double end = redRight(ui().render());
  EXPECT_NEAR(start, 250, 1);
  EXPECT_LT(middle, start - 20);
  EXPECT_GT(middle, end + 20);
  EXPECT_LT(end, 90) << "at -84 degrees the card is almost edge-on";
}

TEST_F(Perspective, RoundedProgressBarKeepsItsHeightAndFillsFromTheLeft) {
  auto bar = std::make_shared<ui::RoundedProgressView>(Rect(20, 40, 200, 60));
  EXPECT_EQ(bar->frame(), Rect(20, 40, 200, 22));
  bar->setFrame(Rect(10, 10, 300, 5));
  EXPECT_EQ(bar->frame(), Rect(10, 10, 300, 22));
  bar->setOuterColor(Color(1, 0.39, 0.09));
  bar->setInnerColor(Color::white());
  bar->setProgress(1.7);
  EXPECT_EQ(bar->progress(), 1);
  bar->setProgress(0.5);
  ui().window()->setBackgroundColor(Color::black());
  ui().window()->addSubview(bar);
  auto img = ui().render();
  auto at = [&](double x, double y) { return img.pixelColor(int(x * 2), int(y * 2)); };
  EXPECT_GT(at(60, 21).r, 0.9);
  EXPECT_LT(at(60, 21).b, 0.2) << "the left half is filled";
  EXPECT_GT(at(250, 21).b, 0.9) << "the right half shows the white track";
  EXPECT_LT(at(250, 10.5).b, 0.2) << "inside the orange rim";
  EXPECT_LT(at(250, 34).r, 0.1) << "nothing below the 22-point bar";
}

}  // namespace
