// The drawer container (masks, open side, the visual-state hook, presentation over it) and
// the flip transition (old content for the first half, new for the second, no touches while
// it runs, completion at the end), on the virtual clock.
#include "gfx/ImageContext.h"
#include "ui/DrawerController.h"
#include "ui/Transition.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

namespace {

using namespace ui;

class Coloured : public ViewController {
 public:
  explicit Coloured(gfx::Color c) : colour(c) {}
  void viewDidLoad() override { view()->setBackgroundColor(colour); }
  gfx::Color colour;
};

gfx::Color pixel(const gfx::Image& image, double x, double y, double scale = 2) {
  return image.pixelColor(int(x * scale), int(y * scale));
}

class Drawer : public ui::testing::UITest {
 protected:
  std::shared_ptr<Coloured> center = std::make_shared<Coloured>(gfx::Color::white());
  std::shared_ptr<Coloured> left = std::make_shared<Coloured>(gfx::Color::fromRGBA8(255, 0, 0));
  std::shared_ptr<DrawerController> drawer = std::make_shared<DrawerController>(center, left);
  void install() {
    drawer->setMaximumLeftDrawerWidth(250);
    setRootViewController(*ui().window(), drawer);
    ui().advance(0.1);
  }
};

TEST_F(Drawer, GesturesFollowTheMasksAndTheHookHearsTheFraction) {
  std::vector<std::pair<DrawerSide, double>> heard;
  drawer->setDrawerVisualStateHook([&](DrawerController& c, DrawerSide side, double f) {
    c.applyVisualStyle(side, f);
    heard.emplace_back(c.openSide(), f);
  });
  drawer->setVisualStyle(DrawerVisualStyle::Parallax);
  drawer->setOpenDrawerGestureModeMask(DrawerGestureNone);
  drawer->setCloseDrawerGestureModeMask(DrawerGestureNone);
  install();
  // With the masks off a drag on the centre opens nothing.
  ui().drag({20, 300}, {300, 300});
  ui().advance(1);
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  EXPECT_EQ(pixel(ui().render(), 100, 300), gfx::Color::white());

  // Opening from code shows the menu beneath, 250 wide; the hook heard the open side.
  heard.clear();
  drawer->openDrawerSide(DrawerSide::Left, false);
  ui().advance(0.5);
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), std::make_pair(DrawerSide::Left, 1.0));
  auto shot = ui().render();
  EXPECT_EQ(pixel(shot, 100, 300), gfx::Color::fromRGBA8(255, 0, 0));
  EXPECT_EQ(pixel(shot, 300, 300), gfx::Color::white());
  drawer->closeDrawer(true);
  ui().advance(1);
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  EXPECT_EQ(heard.back(), std::make_pair(DrawerSide::None, 0.0));

  // With the open mask on, a drag to the right opens it.
  drawer->setOpenDrawerGestureModeMask(DrawerGestureAll);
  ui().drag({20, 300}, {260, 300}, 0.3, 12);
  ui().advance(1);
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
}

TEST_F(Drawer, PagesArePresentedOverTheWholeContainer) {
  install();
  auto page = std::make_shared<Coloured>(gfx::Color::fromRGBA8(0, 0, 255));
  drawer->presentViewController(page, true);
  ui().advance(1);
  EXPECT_EQ(drawer->presentedViewController(), page);
  EXPECT_EQ(pixel(ui().render(), 10, 10), gfx::Color::fromRGBA8(0, 0, 255));
  page->dismissViewController(true);
  ui().advance(1);
  EXPECT_EQ(pixel(ui().render(), 10, 10), gfx::Color::white());
}

class Flip : public ui::testing::UITest {};

TEST_F(Flip, OldContentTurnsAwayThenTheNewTurnsInOverOneSecond) {
  auto root = std::make_shared<View>(gfx::Rect{0, 0, 375, 667});
  root->setBackgroundColor(gfx::Color::black());
  auto a = std::make_shared<View>(root->bounds());
  a->setBackgroundColor(gfx::Color::fromRGBA8(255, 0, 0));
  auto b = std::make_shared<View>(root->bounds());
  b->setBackgroundColor(gfx::Color::fromRGBA8(0, 0, 255));
  root->addSubview(b);
  root->addSubview(a);  // a in front
  ui().window()->addSubview(root);
  ui().advance(0.1);

  int done = 0;
  bool finished = false;
  transitionWithView(
      root, 1.0, TransitionKind::FlipFromLeft, AnimationCurve::EaseInOut, [&] { root->bringSubviewToFront(b.get()); },
      [&](bool f) {
        ++done;
        finished = f;
      });
  // The model changed at once; the screen still shows the old content.
  ASSERT_GE(root->subviews().size(), 2u);
  EXPECT_EQ(root->subviews()[1], b);
  EXPECT_FALSE(root->isUserInteractionEnabled());
  ui().advance(0.25);
  auto early = ui().render();
  EXPECT_EQ(pixel(early, 187, 333), gfx::Color::fromRGBA8(255, 0, 0));
  EXPECT_EQ(pixel(early, 5, 333), gfx::Color::black());  // narrowed: the background shows at the edge
  ui().advance(0.5);                                     // 0.75 s
  EXPECT_EQ(pixel(ui().render(), 187, 333), gfx::Color::fromRGBA8(0, 0, 255));
  EXPECT_EQ(done, 0);
  ui().advance(0.3);  // past 1.0 s
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(root->isUserInteractionEnabled());
  EXPECT_FALSE(isInTransition(*root));
  auto after = ui().render();
  EXPECT_EQ(pixel(after, 5, 333), gfx::Color::fromRGBA8(0, 0, 255));
  EXPECT_EQ(root->subviews().size(), 2u);  // the picture of the old content is gone
}

}  // namespace
