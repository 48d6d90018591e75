// The book-open animation on the virtual clock: the cover swings open in perspective while
// the page grows to the screen, the close movement ends where the cover was, the delegate is
// told once and the overlay goes; a stored landscape orientation turns the page a quarter.
#include <cmath>

#include "Drawer/XRBookOpenAnimationView.h"
#include "base/UserDefaults.h"
#include "src/Drawer/ShelfViewsTestSupport.h"
#include "ui/ViewController.h"

using namespace shelfviews;
using gfx::Rect;

namespace {

// Serves as both the root controller that hosts the cover and the animation's delegate; stops
// counts bookAnimationDidStop calls, so a test can check it moves from 0 to exactly 1 when the
// animation ends.
class AnimationShelf : public ui::ViewController, public BookAnimationDelegate {
 public:
  void bookAnimationDidStop() override { ++stops; }
  int stops = 0;
};

// Runs once per screen size in kScreens, so W() and H() vary and every frame check is written in
// terms of them.
class BookOpen : public SizedTest {
 protected:
  void SetUp() override {
    SizedTest::SetUp();
    shelf = std::make_shared<AnimationShelf>();
    ui::setRootViewController(*ui().window(), shelf);
    shelf->view()->setBackgroundColor(gfx::Color::white());
    // The cover's rectangle (40, 120, 84, 118) is the one that coverRect must report and that a
    // closing animation must end on.
    cover = std::make_shared<ui::View>(Rect(40, 120, 84, 118));
    cover->setBackgroundColor(gfx::Color::fromRGBA8(0x20, 0x40, 0xc0));
    shelf->view()->addSubview(cover);
    // The reader fills the screen, so an opening animation grows the page from the cover's 84 by
    // 118 points up to W() by H().
    reader = std::make_shared<ui::View>(Rect(0, 0, W(), H()));
    reader->setBackgroundColor(gfx::Color::fromRGBA8(0x30, 0xb0, 0x40));
    // Moves the virtual clock on a hundredth of a second so the root view and cover are on screen
    // before any test starts its animation.
    ui().advance(0.01);
  }
  void TearDown() override {
    // Drops the overlay first, then the views and the shelf, before the base teardown runs.
    overlay.reset();
    cover.reset();
    reader.reset();
    shelf.reset();
    SizedTest::TearDown();
  }
  // Always plays from the fixture's cover over the test window, with empty images and no optional
  // value; open selects opening (true) or closing (false).
  std::shared_ptr<XRBookOpenAnimationView> play(bool open) {
    return XRBookOpenAnimationView::showBookAnimationInContext(shelf, ui().window(), cover, gfx::Image(), std::nullopt,
                                                               reader, open, gfx::Image());
  }
  // The blue cover's rows in column x (points).
  static double blueRun(const gfx::Image& img, double x) {
    // Tests each pixel in the column at x times the scale against the blue thresholds, then
    // divides the count by the scale to give points: at scale 2, 236 matching pixels give 118.
    int n = 0;
    for (int y = 0; y < img.pixelHeight(); ++y) {
      const gfx::Color c = img.pixelColor(int(x * img.scale()), y);
      if (c.b > 0.6 && c.r < 0.3 && c.g < 0.4) ++n;
    }
    return n / img.scale();
  }
  static std::pair<double, double> blueSpan(const gfx::Image& img, double y) {
    double first = -1, last = -1;
    // Scans one pixel row and keeps the first and last blue pixel; last is x + 1, so the span's
    // right end is exclusive: at scale 2, pixels 80 to 247 give 40 to 124. With no blue it returns
    // (-1, -1).
    for (int x = 0; x < img.pixelWidth(); ++x) {
      const gfx::Color c = img.pixelColor(x, int(y * img.scale()));
      if (c.b > 0.6 && c.r < 0.3 && c.g < 0.4) {
        if (first < 0) first = x / img.scale();
        last = (x + 1) / img.scale();
      }
    }
    return {first, last};
  }
  std::shared_ptr<AnimationShelf> shelf;
  std::shared_ptr<ui::View> cover, reader;
  std::shared_ptr<XRBookOpenAnimationView> overlay;
};

// The clock runs 0.4 s to mid-swing, 0.6 s to three quarters, and 0.9 s to the end, when the
// delegate has been told.
TEST_P(BookOpen, OpeningSwingsTheCoverInPerspectiveOverTheGrowingPage) {
  overlay = play(true);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->coverRect(), Rect(40, 120, 84, 118));
  EXPECT_EQ(reader->superview().get(), overlay->pageView()->superview().get()) << "the reader runs inside the overlay";
  ui().advance(0.4);
  auto mid = ui().render();
  ui().screenshot("drawer-book-open-mid-" + sizeName());
  ui().advance(0.2);
  auto threeQuarters = ui().render();
  ui().screenshot("drawer-book-open-3q-" + sizeName());
  for (const auto* img : {&mid, &threeQuarters}) {
    const auto [left, right] = blueSpan(*img, H() / 2);
    ASSERT_GT(right - left, 8) << "the cover shows";
    // Samples cover heights 2 points inside each edge; a flat scale would make them equal, so a
    // difference above 20 points shows perspective.
    const double hinge = blueRun(*img, left + 2), edge = blueRun(*img, right - 2);
    EXPECT_GT(std::abs(hinge - edge), 20) << "edges of different heights: perspective, not a flat scale";
    EXPECT_LT(right - left, W() * 0.8) << "turned, so narrower than the screen it grows to";
  }
  // The page behind has grown past the cover's rectangle.
  EXPECT_GT(overlay->pageView()->layer().presentation().frame().width(), 84 * 2);
  EXPECT_TRUE(near(at(threeQuarters, W() * 0.7, H() * 0.8), 0x30b040)) << "the reader's page grows behind the cover";
  EXPECT_EQ(shelf->stops, 0);
  ui().advance(0.3);
  EXPECT_EQ(shelf->stops, 1);
  EXPECT_FALSE(overlay->superview()) << "the overlay takes itself away";
}

TEST_P(BookOpen, ClosingEndsWhereTheCoverWas) {
  overlay = play(false);
  ui().advance(0.3);
  ui().screenshot("drawer-book-close-mid-" + sizeName());
  ui().advance(0.298);
  // At 0.598 s, just before the end, the presentation frame must lie within 1.5 to 3 points of the
  // cover's rectangle.
  const Rect page = overlay->pageView()->layer().presentation().frame();
  EXPECT_NEAR(page.x(), 40, 1.5);
  EXPECT_NEAR(page.y(), 120, 1.5);
  EXPECT_NEAR(page.width(), 84, 3);
  EXPECT_NEAR(page.height(), 118, 3);
  const auto c = overlay->coverLayerView()->layer().presentation();
  EXPECT_NEAR(c.position.x, 40, 1.5);
  EXPECT_NEAR(c.position.y, 120, 1.5);
  EXPECT_NEAR(c.bounds.width(), 84, 2);
  auto img = ui().render();
  // Reads the row through the cover's middle: y 120 plus half of 118.
  const auto [left, right] = blueSpan(img, 120 + 59);
  EXPECT_NEAR(left, 40, 3);
  EXPECT_NEAR(right, 124, 3) << "the cover lies flat in its place";
  ui().advance(0.05);
  EXPECT_EQ(shelf->stops, 1);
  EXPECT_FALSE(overlay->superview());
}

TEST_P(BookOpen, WithoutACoverViewTheRectangleIsTheCorner) {
  // With no window and no cover view, coverRect falls back to a 10 by 10 square at the origin.
  overlay = XRBookOpenAnimationView::showBookAnimationInContext(shelf, nullptr, nullptr, reader, true, gfx::Image());
  EXPECT_EQ(overlay->coverRect(), Rect(0, 0, 10, 10));
  ui().advance(1.0);
  EXPECT_EQ(shelf->stops, 1);
}

TEST_P(BookOpen, StoredLandscapeTurnsThePageUnlessABackImageIsGiven) {
  struct Case {
    int64_t state;
    bool backImage;
    bool turned;
  };
  // Stored states 3 and 4 mean the content needs rotating; a back image still leaves the page
  // unturned, and then the reader is not the page view.
  for (const Case& c : {Case{0, false, false}, Case{2, false, false}, Case{3, false, true}, Case{4, false, true},
                        Case{4, true, false}}) {
    base::UserDefaults::standard().setInteger(XRBookOpenAnimationView::kRotateStateKey, c.state);
    auto o = XRBookOpenAnimationView::showBookAnimationInContext(
        shelf, ui().window(), cover, c.backImage ? gfx::Image::withColor(gfx::Color::red(), {10, 10}, 1) : gfx::Image(),
        std::nullopt, reader, true, gfx::Image());
    EXPECT_EQ(o->isNeedRotateContent(), c.state == 3 || c.state == 4) << c.state;
    // A turn shows up as a transform other than identity on the page view's superview.
    const bool turned = !o->pageView()->superview()->transform().isIdentity();
    EXPECT_EQ(turned, c.turned) << c.state << " " << c.backImage;
    EXPECT_EQ(o->pageView() == reader, !c.backImage) << "a back image leaves the reader where it is";
    // Lets each overlay finish and remove itself before the next case starts.
    ui().advance(1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, BookOpen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

}  // namespace
