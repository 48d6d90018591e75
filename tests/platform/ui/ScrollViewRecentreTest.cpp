// Scroll view content that recentres itself while it moves: an offset set with the motion
// kept lets the finger, or the flick, go on from the new place; a plain offset does not.
#include "gfx/FontRegistry.h"
#include "ui/ScrollView.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

class ScrollViewRecentre : public ui::testing::UITest {
 protected:
  std::shared_ptr<ui::ScrollView> makeScroll() {
    auto s = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, 375, 667));
    s->setContentSize({375, 5000});
    s->setContentOffset({0, 2000});
    ui().window()->addSubview(s);
    return s;
  }
  // Down at y 600, then up the screen in 100-point steps, 0.05 s apart.
  void dragTo(double y) {
    ui().advance(0.05);
    ui().touchMove({187, y});
  }
};

TEST_F(ScrollViewRecentre, AFingerKeepsMovingTheContentFromTheRecentredOffset) {
  struct Case {
    bool keepMotion;
    double expected;  // after the finger has moved 200 points past the jump
  };
  for (const Case& c : {Case{true, 1000 + 200}, Case{false, 2000 + 390}}) {
    SCOPED_TRACE(c.keepMotion);
    auto s = makeScroll();
    ui().touchDown({187, 600});
    dragTo(500);
    dragTo(400);
    ASSERT_TRUE(s->isDragging());
    EXPECT_NEAR(s->contentOffset().y, 2190, 1);
    if (c.keepMotion)
      s->setContentOffsetKeepingMotion({0, 1000});
    else
      s->setContentOffset({0, 1000});
    EXPECT_EQ(s->contentOffset().y, 1000);
    dragTo(300);
    dragTo(200);
    EXPECT_NEAR(s->contentOffset().y, c.expected, 1);
    ui().touchUp({187, 200});
    ui().advance(3);
    s->removeFromSuperview();
  }
}

TEST_F(ScrollViewRecentre, AFlickGoesOnFromTheRecentredOffset) {
  auto s = makeScroll();
  ui().drag({187, 600}, {187, 300}, 0.1, 5);
  ASSERT_TRUE(s->isDecelerating());
  s->setContentOffsetKeepingMotion({0, 1000});
  EXPECT_TRUE(s->isDecelerating());
  ui().advance(5);
  EXPECT_FALSE(s->isDecelerating());
  EXPECT_GT(s->contentOffset().y, 1000 + 100) << "the flick carried the content on";
  // A plain offset stops the flick where it puts the content.
  ui().drag({187, 600}, {187, 300}, 0.1, 5);
  ASSERT_TRUE(s->isDecelerating());
  s->setContentOffset({0, 1000});
  EXPECT_FALSE(s->isDecelerating());
  ui().advance(2);
  EXPECT_EQ(s->contentOffset().y, 1000);
}

}  // namespace
