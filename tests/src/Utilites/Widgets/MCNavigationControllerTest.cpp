// Drag-back navigation: the drag threshold, the picture behind the top screen, and the
// screenshot list through pushes and pops with and without animation.
#include <gtest/gtest.h>

#include "Utilites/Widgets/MCNavigationController.h"
#include "gfx/FontRegistry.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

// A screen filled with one colour.
class Plain : public ui::ViewController {
 public:
  explicit Plain(gfx::Color color) : color_(color) {}
  void viewDidLoad() override { view()->setBackgroundColor(color_); }

 private:
  gfx::Color color_;
};

// Builds a fresh controller on each call, so each push adds a distinct screen.
std::shared_ptr<Plain> screen(int r, int g, int b) { return std::make_shared<Plain>(gfx::Color::fromRGBA8(r, g, b)); }

// The pixel at the centre of an image, 0xAARRGGBB.
uint32_t centrePixel(const gfx::Image& image) {
  // Integer division picks the middle pixel; for an even size it is the one just right of and
  // below the centre.
  const int x = image.pixelWidth() / 2, y = image.pixelHeight() / 2;
  // The stride is in bytes and each pixel is one 32-bit value, so stride over 4 gives pixels per
  // row, padding included.
  return image.pixels()[y * (image.strideBytes() / 4) + x];
}

class NavigationTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    nav = MCNavigationController::create(screen(255, 255, 255));
    ui::setRootViewController(*ui().window(), nav);
    // Both flags are needed for the tests below; without the drag animation a push takes no
    // screenshot and no pan exists.
    nav->setCanDragBack(true);
    nav->setShowDragAnimation(true);
    ui().window()->layoutIfNeeded();
  }
  // A drag that begins (the pan's 10-point start) at x = 115 and moves `dx` further right.
  void dragFromStart(double dx, bool lift = true) {
    ui().touchDown({100, 400});
    // The pan starts 10 points after touch-down, so the drag is measured from x = 115; with dx =
    // 120 the finger lifts at 235.
    ui().touchMove({115, 400});
    ui().touchMove({115 + dx / 2, 400});
    ui().touchMove({115 + dx, 400});
    if (lift) {
      ui().touchUp({115 + dx, 400});
      // 0.6 seconds lets the pop or slide-back animation finish.
      ui().advance(0.6);
    }
  }
  std::shared_ptr<MCNavigationController> nav;
};

TEST_F(NavigationTest, DragOnStackOfOneOrWithDragBackOffChangesNothing) {
  // With only the root on the stack, a 120-point drag moves nothing and the controller does not
  // report moving, even before the finger lifts.
  dragFromStart(120, false);
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_FALSE(nav->isMoving());
  ui().touchUp({235, 400});
  ui().advance(0.6);
  EXPECT_EQ(nav->viewControllers().size(), 1u);

  nav->pushViewController(screen(0, 255, 0), false);
  // With drag-back off, a full drag neither moves the view nor pops, and the screenshot taken by
  // the push stays.
  nav->setCanDragBack(false);
  dragFromStart(120);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_EQ(nav->screenShotsList().size(), 1u);
}

TEST_F(NavigationTest, ReleasePastFiftyPointsPopsOtherwiseSlidesBack) {
  // Each row gives the stack size expected after release; the screenshot list should hold one
  // fewer entry.
  struct Row {
    const char* name;
    double dx;
    size_t stack;
  };
  const std::vector<Row> rows = {
      {"exactly 50 slides back", 50, 2}, {"50.5 pops", 50.5, 1}, {"leftwards slides back", -80, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    while (nav->viewControllers().size() > 1) nav->popViewControllerAnimated(false);
    nav->pushViewController(screen(0, 255, 0), false);
    ASSERT_EQ(nav->screenShotsList().size(), 1u);
    dragFromStart(row.dx);
    EXPECT_EQ(nav->viewControllers().size(), row.stack);
    EXPECT_EQ(nav->screenShotsList().size(), row.stack - 1);
    EXPECT_EQ(nav->view()->frame().x(), 0);
    EXPECT_FALSE(nav->isMoving());
    // Whichever way a row ends, the view is back at x = 0 and the back view is hidden.
    EXPECT_TRUE(nav->backView()->isHidden());
  }
}

TEST_F(NavigationTest, PictureGrowsAndBrightensWithTheFinger) {
  nav->pushViewController(screen(0, 255, 0), false);
  // Holding at the drag's start shows the picture at scale 0.95 under a mask of alpha 0.6.
  dragFromStart(0, false);
  EXPECT_TRUE(nav->isMoving());
  EXPECT_NEAR(nav->lastScreenShotView()->transform().a, 0.95, 1e-9);
  EXPECT_NEAR(nav->blackMask()->alpha(), 0.6, 1e-9);
  // The back view sits directly below the navigation view in the window.
  auto& subviews = ui().window()->subviews();
  auto it = std::find(subviews.begin(), subviews.end(), nav->view());
  ASSERT_NE(it, subviews.begin());
  EXPECT_EQ(*(it - 1), nav->backView());

  // At x = 275 the finger is 160 points past 115, so the view sits at 160; scale is 0.95 + 0.05 ×
  // 160/320 = 0.975 and mask alpha 0.6 × (1 − 160/320) = 0.30.
  ui().touchMove({275, 400});
  EXPECT_EQ(nav->view()->frame().x(), 160);
  EXPECT_NEAR(nav->lastScreenShotView()->transform().a, 0.975, 1e-6);
  EXPECT_NEAR(nav->lastScreenShotView()->transform().d, 0.975, 1e-6);
  EXPECT_NEAR(nav->blackMask()->alpha(), 0.30, 0.001);
  ui().screenshot("widgets-navigation-mid-drag");

  // Past 320 points the screen stops at 320, where the picture is full size and bright.
  ui().touchMove({115 + 360, 400});
  // The finger is 360 points along, but the view stops at 320, where scale reaches 1 and the mask
  // 0.
  EXPECT_EQ(nav->view()->frame().x(), 320);
  EXPECT_NEAR(nav->lastScreenShotView()->transform().a, 1.0, 1e-9);
  EXPECT_NEAR(nav->blackMask()->alpha(), 0.0, 0.001);
  ui().touchUp({115 + 360, 400});
  ui().advance(0.6);
  // The release is far past 50 points, so the screen is popped and the view returns to x = 0.
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->view()->frame().x(), 0);
}

TEST_F(NavigationTest, DragOnThirdScreenShowsPictureOfSecond) {
  nav->pushViewController(screen(255, 0, 0), false);  // A
  nav->pushViewController(screen(0, 255, 0), false);  // B
  nav->pushViewController(screen(0, 0, 255), false);  // C
  // Three screenshots: the white root, A and B, one for each screen covered by a push.
  ASSERT_EQ(nav->screenShotsList().size(), 3u);
  dragFromStart(30, false);
  const gfx::Image& shown = nav->lastScreenShotView()->image();
  // The shown image shares its pixels with the last entry in the list, and its centre, 0xFF00FF00,
  // is the opaque green of B.
  EXPECT_TRUE(shown.sharesPixelsWith(nav->screenShotsList().back()));
  EXPECT_EQ(centrePixel(shown), 0xFF00FF00u);
  ui().touchUp({145, 400});
  ui().advance(0.6);
  ui().screenshot("widgets-navigation-after-slide-back");
}

TEST_F(NavigationTest, PushAndPopKeepOneScreenshotPerScreenBelowTheTop) {
  nav->pushViewController(screen(255, 0, 0), false);
  // The animated push needs 0.6 seconds to finish; after it there are screenshots of the root and
  // of the red screen.
  nav->pushViewController(screen(0, 255, 0), true);
  ui().advance(0.6);
  EXPECT_EQ(nav->screenShotsList().size(), 2u);
  EXPECT_EQ(nav->view()->frame().x(), 0);

  // During an animated pop the stack has already shrunk to two and the navigation view is hidden;
  // after the animation it shows again, the list loses one entry and the back view leaves the
  // window.
  nav->popViewControllerAnimated(true);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(nav->view()->isHidden());
  ui().advance(0.6);
  EXPECT_FALSE(nav->view()->isHidden());
  EXPECT_EQ(nav->screenShotsList().size(), 1u);
  EXPECT_EQ(nav->backView()->superview(), nullptr);

  // Popping the last pushed screen without animation empties the list.
  nav->popViewControllerAnimated(false);
  EXPECT_TRUE(nav->screenShotsList().empty());
  // Popping the root pops nothing and removes nothing.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);
  ui().advance(0.6);
  EXPECT_TRUE(nav->screenShotsList().empty());
  EXPECT_FALSE(nav->view()->isHidden());
}

TEST_F(NavigationTest, AfterPopToRootTheNextDragShowsAFreshPicture) {
  nav->pushViewController(screen(255, 0, 0), false);
  nav->pushViewController(screen(0, 255, 0), false);
  nav->popToRootViewControllerAnimated(false);
  EXPECT_EQ(nav->screenShotsList().size(), 2u);  // stale, never shown
  nav->pushViewController(screen(0, 0, 255), false);
  dragFromStart(20, false);
  // 0xFFFFFFFF is the opaque white of the root, so the picture comes from this last push and not
  // from the two leftover entries.
  EXPECT_EQ(centrePixel(nav->lastScreenShotView()->image()), 0xFFFFFFFFu);
  ui().touchUp({135, 400});
  ui().advance(0.6);
}

class NavigationPlain : public ui::testing::UITest {};

// Without setShowDragAnimation a push records no screenshot and no pan is made, though canDragBack
// reads true and a pop still returns the popped controller.
TEST_F(NavigationPlain, WithoutDragAnimationTakesNoScreenshots) {
  auto nav = MCNavigationController::create(screen(255, 255, 255));
  nav->pushViewController(screen(0, 255, 0), false);
  EXPECT_TRUE(nav->screenShotsList().empty());
  EXPECT_EQ(nav->pan(), nullptr);
  EXPECT_TRUE(nav->canDragBack());
  EXPECT_NE(nav->popViewControllerAnimated(false), nullptr);
}

}  // namespace

namespace {

// A screen holding a tall table.
class NavListScreen : public ui::ViewController, public ui::TableViewDataSource {
 public:
  void viewDidLoad() override {
    // The table fills the view and resizes with it.
    table = std::make_shared<ui::TableView>(view()->bounds());
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // The controller itself, reached through sharedController and cast, serves as the table's data
    // source.
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(sharedController()));
    view()->addSubview(table);
  }
  // Forty rows make the table taller than the screen, so it can scroll.
  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 40; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath&) override {
    auto cell = t.dequeueReusableCellWithIdentifier("r");
    return cell ? cell : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "r");
  }
  std::shared_ptr<ui::TableView> table;
};

TEST_F(NavigationTest, VerticalScrollOfAPushedTableIsNotADragBack) {
  auto list = std::make_shared<NavListScreen>();
  nav->pushViewController(list, false);
  ui().window()->layoutIfNeeded();
  // A mostly vertical drag with 5 points of rightward movement scrolls the table more than 100
  // points, and the navigation neither pops nor moves.
  ui().drag({200, 500}, {205, 200}, 0.3, 10);
  ui().advance(1.0);
  EXPECT_GT(list->table->contentOffset().y, 100);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->view()->frame().x(), 0);
  // A rightward drag over the table still goes back.
  dragFromStart(120);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
