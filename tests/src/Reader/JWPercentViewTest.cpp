// The progress slider of a plain-text book's menu: the tip's text, and the jump asked for
// only when the finger lifts.
#include <gtest/gtest.h>

#include <gfx/FontRegistry.h>
#include <ui/testing/Harness.h>

#include "ReadCore/Config/ReadConfigManager.h"
#include "Reader/JWPercentView.h"
#include "Utilites/UIColorEx.h"
#include "support/IsolatedFontSet.h"

namespace {

struct Jumps : JWPercentViewDelegate {
  std::vector<double> percents;
  void percentViewGotoPercent(JWPercentView&, double percent) override { percents.push_back(percent); }
};

class PercentSlider : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ui().window()->setBackgroundColor(gfx::Color::fromRGBA8(0xf6, 0xf0, 0xe0));  // a page behind
    // Where the reader puts it: above the 57-point tool bar.
    view = JWPercentView::create({0, 667 - 119.5, 375, 65}, 12.5);
    jumps = std::make_shared<Jumps>();
    view->setDelegate(jumps);
    ui().window()->addSubview(view);
    view->layoutIfNeeded();
  }
  // The window point of the thumb's centre at a percent.
  gfx::Point thumbAt(double percent) const {
    const gfx::Rect s = view->percentSlider()->frame();
    const double thumb = view->percentSlider()->thumbRect().width();
    return {s.x() + thumb / 2 + percent / 100 * (s.width() - thumb), view->frame().y() + s.midY()};
  }
  std::shared_ptr<JWPercentView> view;
  std::shared_ptr<Jumps> jumps;
};

TEST_F(PercentSlider, TipShowsTwoDecimalsWithoutASpace) {
  EXPECT_EQ(view->percentLabel()->text(), "12.50%");
  for (auto [percent, text] : {std::pair{0.0, "0.00%"}, {100.0, "100.00%"}, {33.333, "33.33%"}}) {
    view->setPercent(percent);
    EXPECT_EQ(view->percentLabel()->text(), text);
  }
  EXPECT_TRUE(jumps->percents.empty());
  EXPECT_EQ(view->percentSlider()->frame(), gfx::Rect(20, 35, 335, 30));
  EXPECT_EQ(view->percentLabel()->frame(), gfx::Rect((375 - 73) / 2.0, 7, 73, 20));
  EXPECT_EQ(view->bgImageView()->frame(), gfx::Rect(0, 35, 375, 30));
}

TEST_F(PercentSlider, DraggingUpdatesTheTipAndOnlyLiftingJumps) {
  view->setPercent(0);
  ui().touchDown(thumbAt(0));
  ui().touchMove(thumbAt(40));
  ui().touchMove(thumbAt(62.5));
  EXPECT_EQ(view->percentLabel()->text(), "62.50%");
  EXPECT_TRUE(jumps->percents.empty());
  ui().touchUp(thumbAt(62.5));
  ASSERT_EQ(jumps->percents.size(), 1u);
  EXPECT_NEAR(jumps->percents[0], 62.5, 1e-6);

  // Lifting far outside the slider asks for the jump as well, at the end of the track.
  ui().touchDown(thumbAt(62.5));
  ui().touchMove({400, view->frame().y() - 60});
  ui().touchUp({400, view->frame().y() - 60});
  ASSERT_EQ(jumps->percents.size(), 2u);
  EXPECT_NEAR(jumps->percents[1], 100, 1e-6);
  EXPECT_EQ(view->percentLabel()->text(), "100.00%");
}

TEST_F(PercentSlider, SetPercentNeitherTellsNorAnimates) {
  view->setPercent(80);
  EXPECT_TRUE(jumps->percents.empty());
  // The thumb is already there, not on its way.
  EXPECT_EQ(view->percentSlider()->layer().animationKeys().size(), 0u);
  EXPECT_NEAR(view->percentSlider()->value(), 80, 1e-9);
}

TEST_F(PercentSlider, NightModeChangesThePicturesAtTheNextLayout) {
  // The tip's centre pixel by day and by night; the left track is the same picture in both.
  auto tipCentre = [&] {
    const gfx::Image tip = view->percentBGView()->image();
    return tip.pixelColor(tip.pixelWidth() / 2, tip.pixelHeight() / 3);
  };
  auto leftTrack = [&] {
    const gfx::Image left = view->percentSlider()->minimumTrackImage();
    return left.pixelColor(left.pixelWidth() / 2, left.pixelHeight() / 2);
  };
  const gfx::Color dayTip = tipCentre();
  const gfx::Color dayLeft = leftTrack();
  EXPECT_TRUE(ui::testing::matchesReference(ui().render(), "percent-slider-day"));
  ReadConfigManager::sharManager().openNeightMode();
  EXPECT_EQ(tipCentre(), dayTip);  // not before the next layout
  view->setNeedsLayout();
  view->layoutIfNeeded();
  EXPECT_NE(tipCentre(), dayTip);
  EXPECT_EQ(leftTrack(), dayLeft);
  EXPECT_EQ(view->percentLabel()->textColor(),
            UIColorEx::colorWithHexString(ReadConfigManager::sharManager().getFontColor()).value());
  EXPECT_TRUE(ui::testing::matchesReference(ui().render(), "percent-slider-night"));
  ReadConfigManager::sharManager().shutNeightMode();
}

}  // namespace
