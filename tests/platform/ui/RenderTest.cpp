#include <cmath>

#include "base/RunLoop.h"
#include "gfx/Canvas.h"
#include "gfx/ImageContext.h"
#include "ui/Compositor.h"
#include "ui/Host.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

using gfx::Color;
using gfx::Point;
using gfx::Rect;

namespace {

class Rendering : public ui::testing::UITest {
 protected:
  std::shared_ptr<ui::View> addView(const Rect& frame, Color color, const std::shared_ptr<ui::View>& parent = nullptr) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(color);
    (parent ? parent : std::static_pointer_cast<ui::View>(ui().window()))->addSubview(v);
    return v;
  }
  // The colour at a point (in points) of an image at scale 2.
  static Color at(const gfx::Image& image, Point p) {
    return image.pixelColor(int(p.x * image.scale()), int(p.y * image.scale()));
  }
};

void expectColor(const Color& actual, const Color& expected, const char* where, double eps = 2.0 / 255) {
  EXPECT_TRUE(actual.nearlyEquals(expected, eps))
      << where << ": " << actual.toHex() << " expected " << expected.toHex();
}

// Records what the compositor hands a view's draw(): the rect, the clip and the transform in
// force, and the order of calls.
class ProbeView : public ui::View {
 public:
  ProbeView(const Rect& frame, std::vector<std::string>* order, std::string name)
      : View(frame), order_(order), name_(std::move(name)) {}
  bool drawsContent() const override { return true; }
  void draw(gfx::Canvas& canvas, const Rect& rect) override {
    drawnRect = rect;
    clip = canvas.clipBounds();
    transform = canvas.transform();
    order_->push_back(name_);
  }
  Rect drawnRect, clip;
  gfx::AffineTransform transform;

 private:
  std::vector<std::string>* order_;
  std::string name_;
};

TEST_F(Rendering, CompositorHandsDrawTheBoundsUnderTheViewsTransformAndClip) {
  std::vector<std::string> order;
  auto container = std::make_shared<ProbeView>(Rect(10, 20, 100, 100), &order, "container");
  container->setClipsToBounds(true);
  container->setBounds({0, 30, 100, 100});  // content scrolled up 30 points
  ui().window()->addSubview(container);
  auto child = std::make_shared<ProbeView>(Rect(50, 60, 80, 40), &order, "child");
  child->setTransform(gfx::AffineTransform::scale(2, 2));
  container->addSubview(child);
  auto hidden = std::make_shared<ProbeView>(Rect(0, 0, 10, 10), &order, "hidden");
  hidden->setHidden(true);
  container->addSubview(hidden);

  ui().render();
  EXPECT_EQ(order, (std::vector<std::string>{"container", "child"}));
  EXPECT_EQ(container->drawnRect, Rect(0, 30, 100, 100));
  EXPECT_TRUE(container->transform.nearlyEquals(gfx::AffineTransform::translation(10, -10)));
  EXPECT_EQ(child->drawnRect, Rect(0, 0, 80, 40));
  // The child's (0, 0) is its centre (90, 80) minus twice (40, 20), in the container: (10, 40),
  // which the scrolled container shows at (20, 30) in the window.
  EXPECT_TRUE(child->transform.nearlyEquals(gfx::AffineTransform(2, 0, 0, 2, 20, 30)));
  // The child is clipped by the container (window 10..110 x 20..120) and by its own bounds.
  Rect clipInWindow = child->clip.applying(child->transform);
  EXPECT_NEAR(clipInWindow.maxX(), 110, 1e-6);
  EXPECT_NEAR(clipInWindow.maxY(), 110, 1e-6);  // its own bounds end first: 30 + 2 x 40
  EXPECT_NEAR(clipInWindow.minX(), 20, 1e-6);
}

TEST_F(Rendering, LayerRenderedIntoAnImageMatchesTheViewOnScreen) {
  auto card = addView({20, 40, 120, 80}, Color::fromHex("3366cc").value());
  card->layer().setCornerRadius(12);
  card->setClipsToBounds(true);
  card->layer().setBorderWidth(2);
  card->layer().setBorderColor(Color::fromHex("ffcc00").value());
  addView({60, 20, 100, 30}, Color::red(), card);  // sticks out on the right: clipped
  auto faded = addView({10, 50, 30, 20}, Color::green(), card);
  faded->setAlpha(0.5);

  gfx::Image screen = ui().render();
  // Drawn over the window's white, the layer's image is the window's pixels at its place.
  gfx::ImageContext ctx(card->bounds().size, false, 2);
  ctx.canvas().fill(Color::white());
  card->layer().renderInContext(ctx.canvas());
  gfx::Image layerImage = ctx.image();
  gfx::ImageContext expected(card->bounds().size, false, 2);
  expected.canvas().drawImage(screen, gfx::Point(-20, -40));
  EXPECT_TRUE(ui::testing::imagesMatch(layerImage, expected.image(), "layer-render"));
  EXPECT_FALSE(ui::testing::imagesMatch(layerImage, gfx::Image(), "layer-render-missing"))
      << "a missing reference fails";
  EXPECT_FALSE(ui::testing::imagesMatch(ui().render(), expected.image(), "layer-render-size")) << "sizes differ";
  expectColor(layerImage.pixelColor(1, 1), Color::white(), "rounded corner");
  expectColor(at(layerImage, {30, 30}), Color::fromHex("3366cc").value(), "middle");
  expectColor(at(layerImage, {100, 30}), Color::red(), "red child");
  expectColor(at(layerImage, {25, 60}), Color(0.1, 0.7, 0.4), "half-transparent green over blue", 3.0 / 255);
  expectColor(at(layerImage, {60, 0.5}), Color::fromHex("ffcc00").value(), "border over the child");
}

TEST_F(Rendering, ScreenshotOfShadowAndRoundedCorners) {
  ui().window()->setBackgroundColor(Color::white());
  auto card = addView({60, 100, 200, 120}, Color::fromHex("f4a261").value());
  card->layer().setCornerRadius(20);
  card->layer().setShadowColor(Color::black());
  card->layer().setShadowOpacity(0.6);
  card->layer().setShadowRadius(8);
  card->layer().setShadowOffset({0, 10});
  card->layer().setBorderWidth(1);
  card->layer().setBorderColor(Color::fromHex("264653").value());
  // A clear holder with an image child: its shadow follows the child's round shape.
  auto holder = std::make_shared<ui::View>(Rect(120, 300, 120, 120));
  holder->layer().setShadowOpacity(0.8);
  holder->layer().setShadowRadius(6);
  holder->layer().setShadowOffset({8, 8});
  ui().window()->addSubview(holder);
  auto disc = addView({10, 10, 100, 100}, Color::fromHex("2a9d8f").value(), holder);
  disc->layer().setCornerRadius(50);
  // A turned, half-transparent bar.
  auto bar = addView({40, 500, 280, 30}, Color::fromHex("e76f51").value());
  bar->setTransform(gfx::AffineTransform::rotation(-M_PI / 12));
  bar->setAlpha(0.7);

  auto path = ui().screenshot("ui-shadow-rounded");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::exists(path));
  gfx::Image shot = gfx::Image::fromFile(path, 2);
  ASSERT_FALSE(shot.isEmpty());
  EXPECT_EQ(shot.pixelWidth(), 750);
  EXPECT_EQ(shot.pixelHeight(), 1334);
  expectColor(at(shot, {160, 160}), Color::fromHex("f4a261").value(), "card");
  // The very corner of the card is rounded off: near white, not the card's colour.
  Color corner = at(shot, {61, 101});
  EXPECT_GT(corner.b, 0.8) << corner.toHex();
  // Below the card the shadow darkens the white.
  Color below = at(shot, {160, 226});
  EXPECT_LT(below.r, 0.9) << below.toHex();
  EXPECT_GT(below.r, 0.2) << below.toHex();
  // The shadow of the clear holder follows the disc: its square corner stays white.
  expectColor(at(shot, {236, 416}), Color::white(), "holder corner");
  Color discShadow = at(shot, {180, 418});
  EXPECT_LT(discShadow.r, 0.9) << discShadow.toHex();
  expectColor(at(shot, {180, 360}), Color::fromHex("2a9d8f").value(), "disc");
}

TEST_F(Rendering, RendersPresentationValuesWhileAnimating) {
  auto box = addView({0, 0, 50, 50}, Color::blue());
  ui::View::animate(1.0, 0, {ui::AnimationCurve::Linear}, [&] { box->setFrame({200, 0, 50, 50}); });
  ui().advance(0.5);
  gfx::Image mid = ui().render();
  expectColor(at(mid, {125, 25}), Color::blue(), "midway");
  expectColor(at(mid, {25, 25}), Color::white(), "start left behind");
  expectColor(at(mid, {225, 25}), Color::white(), "end not reached");
  ui().advance(0.6);
  gfx::Image end = ui().render();
  expectColor(at(end, {225, 25}), Color::blue(), "at the end");
}

TEST_F(Rendering, UnclippedSubviewsDrawOutsideTheirSuperview) {
  // A shadow strip left of a view shows because its superview does not clip.
  auto nav = addView({100, 0, 200, 100}, Color::white());
  auto strip = addView({-10, 0, 10, 100}, Color::black(), nav);
  gfx::Image img = ui().render();
  expectColor(at(img, {95, 50}), Color::black(), "outside, unclipped");
  nav->setClipsToBounds(true);
  img = ui().render();
  expectColor(at(img, {95, 50}), Color::white(), "outside, clipped");
}

TEST_F(Rendering, RequestsARedrawOnceUntilTheNextRender) {
  class CountingHost : public ui::HostInterface {
   public:
    void setNeedsRedraw() override { ++requests; }
    int requests = 0;
  };
  auto host = std::make_shared<CountingHost>();
  ui::setHost(host);
  ui().render();
  auto v = addView({0, 0, 10, 10}, Color::red());
  v->setAlpha(0.5);
  v->setCenter({50, 50});
  EXPECT_EQ(host->requests, 1);
  ui().render();
  v->setHidden(true);
  EXPECT_EQ(host->requests, 2);
}

}  // namespace

// A view wholly hidden by an opaque sibling drawn after it is not drawn at all; anything that
// could still show through, or around, the sibling keeps it drawn and on screen.
TEST_F(Rendering, SkipsOnlyWhatAnOpaqueViewHidesWholly) {
  struct Case {
    const char* name;
    std::function<void(ui::View& cover)> change;
    bool underDrawn;
    Point probe;  // a point where the under view shows when it is drawn
    Color probeColor;
  };
  const Rect full(0, 0, 375, 667);
  const std::vector<Case> cases = {
      {"opaque, the whole window", [](ui::View&) {}, false, {1, 1}, Color::white()},
      {"translucent colour",
       [](ui::View& v) { v.setBackgroundColor(Color(1, 1, 1, 0.5)); },
       true,
       {1, 1},
       Color(1, 0.5, 0.5)},
      {"translucent view", [](ui::View& v) { v.setAlpha(0.5); }, true, {1, 1}, Color(1, 0.5, 0.5)},
      {"rounded corners", [](ui::View& v) { v.layer().setCornerRadius(20); }, true, {0.5, 0.5}, Color::red()},
      {"one point short",
       [&](ui::View& v) { v.setFrame(full.insetBy(0, 0.5).offsetBy(0, 0.5)); },
       true,
       {187, 0.25},
       Color::red()},
      {"turned",
       [](ui::View& v) { v.setTransform(gfx::AffineTransform::scale(0.5, 0.5)); },
       true,
       {1, 1},
       Color::red()},
      {"hidden", [](ui::View& v) { v.setHidden(true); }, true, {1, 1}, Color::red()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& v : std::vector<std::shared_ptr<ui::View>>(ui().window()->subviews())) v->removeFromSuperview();
    std::vector<std::string> order;
    auto under = std::make_shared<ProbeView>(full, &order, "under");
    under->setBackgroundColor(Color::red());
    ui().window()->addSubview(under);
    auto cover = addView(full, Color::white());
    c.change(*cover);
    const gfx::Image img = ui().render();
    EXPECT_EQ(!order.empty(), c.underDrawn);
    expectColor(at(img, c.probe), c.probeColor, c.name);
  }
}

TEST_F(Rendering, AViewDrawingOutsideAnUnclippedSuperviewShowsBesideAnOpaqueSiblingThatFillsIt) {
  auto nav = addView({100, 0, 200, 100}, Color::white());
  addView({-10, 0, 10, 100}, Color::black(), nav);
  addView({0, 0, 200, 100}, Color::blue(), nav);
  const gfx::Image img = ui().render();
  expectColor(at(img, {95, 50}), Color::black(), "outside the superview");
  expectColor(at(img, {150, 50}), Color::blue(), "inside");
}

TEST_F(Rendering, AWindowRendersOpaqueOnlyWhenAnOpaqueBackgroundCoversAllOfIt) {
  auto& window = *ui().window();
  const Rect full(0, 0, 375, 667);
  window.setBackgroundColor(Color::clear());
  addView(full, Color(1, 1, 1, 0.5));
  EXPECT_FALSE(ui::rendersOpaque(window, full, ui::RenderValues::Presentation)) << "translucent";
  addView({0, 0, 375, 300}, Color::white());
  EXPECT_FALSE(ui::rendersOpaque(window, full, ui::RenderValues::Presentation)) << "part of it";
  addView(full, Color::white());
  EXPECT_TRUE(ui::rendersOpaque(window, full, ui::RenderValues::Presentation)) << "all of it";
  EXPECT_FALSE(ui::rendersOpaque(window, {0, 0, 375, 700}, ui::RenderValues::Presentation)) << "beyond the window";
}

// Views wholly outside what the canvas shows (a ring's pages beside the screen) are not drawn;
// a view whose subviews reach into the shown area, or whose reach cannot be told, still is.
TEST_F(Rendering, LeavesOutOnlyViewsThatCannotReachTheShownArea) {
  struct Case {
    const char* name;
    Rect frame;
    std::function<void(ui::View& outer, std::vector<std::string>* order)> change;
    bool drawn;
  };
  const std::vector<Case> cases = {
      {"inside", {10, 10, 50, 50}, nullptr, true},
      {"beside the screen", {375, 0, 375, 667}, nullptr, false},
      {"above the screen", {0, -44, 375, 44}, nullptr, false},
      {"touching the edge only", {-375, 0, 375, 667}, nullptr, false},
      {"one point in", {-374, 0, 375, 667}, nullptr, true},
      {"beside, a subview reaching in",
       {375, 0, 375, 667},
       [](ui::View& outer, std::vector<std::string>* order) {
         outer.addSubview(std::make_shared<ProbeView>(Rect(-100, 0, 50, 50), order, "reaching"));
       },
       true},
      {"beside, clipping the subview that would reach in",
       {375, 0, 375, 667},
       [](ui::View& outer, std::vector<std::string>* order) {
         outer.setClipsToBounds(true);
         outer.addSubview(std::make_shared<ProbeView>(Rect(-100, 0, 50, 50), order, "clipped"));
       },
       false},
      {"beside, moved in by its transform",
       {375, 0, 375, 667},
       [](ui::View& outer, std::vector<std::string>*) {
         outer.setTransform(gfx::AffineTransform::translation(-200, 0));
       },
       true},
      {"beside, with a shadow",
       {375, 0, 375, 667},
       [](ui::View& outer, std::vector<std::string>*) {
         outer.layer().setShadowOpacity(0.5);
         outer.layer().setShadowRadius(10);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& v : std::vector<std::shared_ptr<ui::View>>(ui().window()->subviews())) v->removeFromSuperview();
    std::vector<std::string> order;
    auto outer = std::make_shared<ProbeView>(c.frame, &order, "outer");
    ui().window()->addSubview(outer);
    if (c.change) c.change(*outer, &order);
    (void)ui().render();
    EXPECT_EQ(!order.empty(), c.drawn);
  }
}

// Drawing lays out only what it may show: a panel beside the screen or a hidden view keeps its
// layout (its labels unmeasured) until it comes in, and nothing of it is drawn meanwhile, not
// even a subview still at the panel's corner on the screen's edge.
TEST_F(Rendering, LaysOutAViewOnlyWhenItMayBeShown) {
  struct Panel : ProbeView {
    using ProbeView::ProbeView;
    void layoutSubviews() override {
      ++layouts;
      if (!subviews().empty()) subviews().front()->setFrame({20, 10, 40, 20});
    }
    int layouts = 0;
  };
  struct Case {
    const char* name;
    Rect waiting;  // where the panel waits
    bool hidden;
  };
  const Case cases[] = {
      {"below the screen", {0, 667, 375, 57}, false},
      {"beside the screen", {-412, 20, 375, 647}, false},
      {"hidden on the screen", {0, 300, 375, 57}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& v : std::vector<std::shared_ptr<ui::View>>(ui().window()->subviews())) v->removeFromSuperview();
    std::vector<std::string> order;
    auto panel = std::make_shared<Panel>(c.waiting, &order, "panel");
    panel->setHidden(c.hidden);
    // Not placed yet: at the panel's corner, which for the panel below the screen is its edge.
    auto item = std::make_shared<ProbeView>(Rect(), &order, "item");
    panel->addSubview(item);
    ui().window()->addSubview(panel);
    (void)ui().render();
    EXPECT_EQ(panel->layouts, 0);
    EXPECT_TRUE(order.empty()) << order.front();

    panel->setHidden(false);
    panel->setFrame({0, 200, 375, c.waiting.height()});
    (void)ui().render();
    EXPECT_EQ(panel->layouts, 1);
    EXPECT_EQ(item->frame(), Rect(20, 10, 40, 20));
    EXPECT_EQ(order, (std::vector<std::string>{"panel", "item"}));
  }
}

// A see-through box of one colour is drawn as that colour at its opacity, over what lies below,
// as a transparency layer would give; one with more than its colour still goes through a layer.
TEST_F(Rendering, ATranslucentBoxOfOneColourShowsWhatLiesBelowThroughIt) {
  ui().window()->setBackgroundColor(Color::white());
  auto dim = addView({0, 0, 375, 667}, Color::black());
  dim->setAlpha(0.28);
  auto framed = addView({100, 100, 100, 100}, Color::blue());
  framed->setAlpha(0.5);
  framed->layer().setBorderWidth(10);
  framed->layer().setBorderColor(Color::blue());
  const gfx::Image img = ui().render();
  expectColor(at(img, {10, 10}), Color(0.72, 0.72, 0.72), "dimmed");
  // The border over the fill, seen at half strength once: not the darker blue of two halves.
  expectColor(at(img, {102, 150}), Color(0.36, 0.36, 0.86), "border over the fill");
}
