// The toolkit as its hardest users drive it: a hand-driven drag-back over a screenshot, and
// a reading page that turns from raw touches while a tap recognizer watches the same view.
#include <algorithm>

#include "platform/ui/Probes.h"
#include "gfx/ImageContext.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

using gfx::Point;
using gfx::Rect;

namespace {

class Scenarios : public ui::testing::UITest {};

// A drag-back stand-in: the navigation view follows the finger by hand, a picture of the
// screen below scales and darkens behind it, and a release far enough right slides it out.
class DragBack : public std::enable_shared_from_this<DragBack> {
 public:
  std::shared_ptr<ui::View> nav, back, picture, mask;
  Point start;
  int pops = 0;
  bool moving = false;

  void install(const std::shared_ptr<ui::Window>& window) {
    nav = std::make_shared<ui::View>(window->bounds());
    nav->setBackgroundColor(gfx::Color::white());
    window->addSubview(nav);
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(shared_from_this(), &DragBack::panned);
    nav->addGestureRecognizer(pan);
    back = std::make_shared<ui::View>(Rect({0, 0}, nav->bounds().size));
    back->setBackgroundColor(gfx::Color::black());
  }
  gfx::Image capture() {
    gfx::ImageContext ctx(nav->bounds().size, nav->isOpaque(), 2);
    nav->layer().renderInContext(ctx.canvas());
    return ctx.image();
  }
  void prepare() {
    back->removeFromSuperview();
    nav->superview()->insertSubviewBelow(back, nav.get());
    mask = std::make_shared<ui::View>(Rect({0, 0}, nav->bounds().size));
    mask->setBackgroundColor(gfx::Color::black());
    mask->setAlpha(0);
    back->addSubview(mask);
    picture = std::make_shared<ui::View>(Rect({0, 0}, nav->bounds().size));
    picture->layer().setContents(capture());
    back->insertSubviewBelow(picture, mask.get());
  }
  void moveTo(double x) {
    x = std::clamp(x, 0.0, 320.0);
    Rect f = nav->frame();
    nav->setFrame({x, f.y(), f.width(), f.height()});
    double s = x / 6400 + 0.95;
    picture->setTransform(gfx::AffineTransform::scale(s, s));
    mask->setAlpha(0.6 - x / 533);
  }
  void panned(ui::PanGestureRecognizer& r) {
    Point p = r.locationInView(nullptr);
    switch (r.state()) {
      case ui::GestureState::Began:
        moving = true;
        start = p;
        prepare();
        moveTo(0);
        break;
      case ui::GestureState::Ended:
        if (p.x - start.x > 50) {
          ui::View::animate(
              0.3, [&] { moveTo(320); },
              [self = shared_from_this()](bool) {
                ++self->pops;
                Rect f = self->nav->frame();
                self->nav->setFrame({0, f.y(), f.width(), f.height()});
                self->back->removeFromSuperview();
                self->moving = false;
              });
        } else {
          ui::View::animate(
              0.3, [&] { moveTo(0); }, [self = shared_from_this()](bool) { self->moving = false; });
        }
        break;
      default:
        if (moving) moveTo(p.x - start.x);
    }
  }
};

TEST_F(Scenarios, DragBackFollowsTheFingerAndPopsPastFiftyPoints) {
  auto drag = std::make_shared<DragBack>();
  drag->install(ui().window());
  auto marker = std::make_shared<ui::View>(Rect(0, 0, 375, 100));
  marker->setBackgroundColor(gfx::Color::red());
  drag->nav->addSubview(marker);

  ui().touchDown({100, 300});
  ui().advance(0.05);
  ui().touchMove({120, 300});  // began here: start = (120, 300)
  ui().touchMove({280, 300});
  EXPECT_EQ(drag->nav->frame().x(), 160);
  EXPECT_NEAR(drag->picture->transform().a, 0.975, 1e-9);
  EXPECT_NEAR(drag->mask->alpha(), 0.6 - 160.0 / 533, 1e-9);
  // The picture is a full screenshot of the navigation view at scale 2, red band on top.
  const gfx::Image& shot = drag->picture->layer().contents();
  EXPECT_EQ(shot.pixelWidth(), 750);
  EXPECT_TRUE(shot.pixelColor(10, 10).nearlyEquals(gfx::Color::red()));
  EXPECT_EQ(ui().window()->subviews().front(), drag->back) << "the back view sits below";
  ui::testing::Harness& h = ui();
  h.screenshot("ui-drag-back-midway");

  ui().touchUp({280, 300});
  ui().advance(0.15);
  EXPECT_GT(drag->nav->layer().presentation().frame().x(), 160);
  EXPECT_EQ(drag->pops, 0);
  ui().advance(0.2);
  EXPECT_EQ(drag->pops, 1);
  EXPECT_EQ(drag->nav->frame().x(), 0);
  EXPECT_FALSE(drag->moving);

  // Exactly 50 points slides back.
  ui().drag({100, 300}, {160, 300}, 0.2, 2);  // begins at 130: dx 30 at release
  ui().advance(0.4);
  EXPECT_EQ(drag->pops, 1);
  EXPECT_EQ(drag->nav->frame().x(), 0);
}

// A reading page: the controller turns pages from raw touches; a tap recognizer on its view
// (cancelsTouchesInView and delaysTouchesBegan off) must see the drag flag before the touch
// end clears it.
class Reader : public ui::ViewOwner {
 public:
  std::vector<std::string> log;
  bool haveMove = false;
  Point down;
  void touchesBegan(const ui::TouchSet& t, const ui::Event& e) override {
    ViewOwner::touchesBegan(t, e);
    down = t.front()->locationInView(view.get());
  }
  void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override {
    ViewOwner::touchesMoved(t, e);
    haveMove = std::abs(t.front()->locationInView(view.get()).x - down.x) > 2;
  }
  void touchesEnded(const ui::TouchSet& t, const ui::Event& e) override {
    ViewOwner::touchesEnded(t, e);
    log.push_back(haveMove ? "turn" : "still");
    haveMove = false;
  }
  void tap(ui::TapGestureRecognizer& r) {
    if (haveMove) return;
    Point p = r.locationInView(view.get());
    log.push_back(p.x < view->bounds().width() / 4 ? "tap previous" : "tap menu");
  }
  std::shared_ptr<ui::View> view;
};

TEST_F(Scenarios, PageTapSeesTheDragStateBeforeTheTouchEnds) {
  auto reader = std::make_shared<Reader>();
  reader->view = std::make_shared<ui::View>(ui().window()->bounds());
  reader->view->setOwner(reader);
  ui().window()->addSubview(reader->view);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->setCancelsTouchesInView(false);
  tap->setDelaysTouchesBegan(false);
  tap->addTarget(reader, &Reader::tap);
  reader->view->addGestureRecognizer(tap);

  ui().tap({40, 300});
  ui().tap({180, 300});
  ui().drag({200, 300}, {100, 300}, 0.2, 4);
  // A small wobble (3 points) is a drag for the page but still a tap for the recognizer:
  // the tap action sees haveMove set and does nothing.
  ui().drag({180, 300}, {183, 300}, 0.05, 1);
  EXPECT_EQ(reader->log, (std::vector<std::string>{"tap previous", "still", "tap menu", "still", "turn", "turn"}));
}

}  // namespace
