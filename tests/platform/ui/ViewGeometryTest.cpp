/*
 * Tests of view geometry: how frame, bounds, centre, anchor point and transform derive from one
 * another, conversion of points and rectangles through nested transformed views, autoresizing,
 * subview order, ownership and cycle refusal, and the layout and window-move hooks. Each test
 * builds its own small view tree, some of it inside the harness's window. Helpers compare
 * coordinates within a tolerance because rotations leave rounding error. CountingView counts
 * layout passes and logs the window hooks it receives.
 */
#include <cmath>

#include "base/Log.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

using gfx::AffineTransform;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

class ViewGeometry : public ui::testing::UITest {};

// Compares field by field within eps and prints both rects on failure, since turned frames come
// out of sine and cosine with rounding.
void expectRectNear(const Rect& a, const Rect& b, double eps = 1e-9) {
  EXPECT_NEAR(a.x(), b.x(), eps) << a.toString() << " vs " << b.toString();
  EXPECT_NEAR(a.y(), b.y(), eps) << a.toString() << " vs " << b.toString();
  EXPECT_NEAR(a.width(), b.width(), eps) << a.toString() << " vs " << b.toString();
  EXPECT_NEAR(a.height(), b.height(), eps) << a.toString() << " vs " << b.toString();
}

void expectPointNear(Point a, Point b, double eps = 1e-9) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(ViewGeometry, FrameBoundsCenterAndTransformAgree) {
  struct Row {
    const char* name;
    AffineTransform transform;
    Rect frame;
  };
  // A 100 x 50 view at (10, 20): its centre (60, 45) and bounds stay; the frame is the
  // box around the transformed bounds.
  const std::vector<Row> rows = {
      {"identity", AffineTransform(), {10, 20, 100, 50}},
      {"scale 2", AffineTransform::scale(2, 2), {-40, -5, 200, 100}},
      {"scale 0.5 x 1", AffineTransform::scale(0.5, 1), {35, 20, 50, 50}},
      {"rotation pi/2", AffineTransform::rotation(M_PI / 2), {35, -5, 50, 100}},
      {"rotation pi", AffineTransform::rotation(M_PI), {10, 20, 100, 50}},
      {"translation", AffineTransform::translation(5, -5), {15, 15, 100, 50}},
  };
  // For example, scale 2 gives 200 x 100 around the centre (60, 45), so the origin is (-40, -5); a
  // quarter turn gives 50 x 100 at (35, -5).
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto v = std::make_shared<ui::View>(Rect(10, 20, 100, 50));
    v->setTransform(row.transform);
    expectRectNear(v->frame(), row.frame);
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    // The transform never moves the centre or changes the bounds.
    EXPECT_EQ(v->center(), Point(60, 45));
    // Back to the identity gives the first frame again.
    v->setTransform(AffineTransform());
    expectRectNear(v->frame(), Rect(10, 20, 100, 50));
  }
}

TEST_F(ViewGeometry, SettingCenterOrBoundsKeepsTheOtherAndMovesTheFrame) {
  auto v = std::make_shared<ui::View>(Rect(0, 0, 100, 40));
  ui().window()->addSubview(v);
  // Centre (200, 100) of a 100 x 40 view puts its origin at (150, 80).
  v->setCenter({200, 100});
  EXPECT_EQ(v->frame(), Rect(150, 80, 100, 40));
  // Shrinking the bounds to 50 x 20 keeps the centre, so the origin becomes (200 - 25, 100 - 10).
  v->setBounds({0, 0, 50, 20});
  EXPECT_EQ(v->center(), Point(200, 100));
  EXPECT_EQ(v->frame(), Rect(175, 90, 50, 20));
  // A bounds origin scrolls the content: a subview at (0, 0) shows 10 points higher.
  auto sub = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
  v->addSubview(sub);
  v->setBounds({0, 10, 50, 20});
  // Within v, sub's origin stays (0, 0); only what v shows shifts, so in the window it lands at y
  // 90 - 10 = 80.
  expectPointNear(sub->convertPointTo({0, 0}, v.get()), {0, 0});
  expectPointNear(sub->convertPointTo({0, 0}, nullptr), {175, 80});
}

TEST_F(ViewGeometry, AnchorPointPinsThePositionAndPivotsTheTransform) {
  auto v = std::make_shared<ui::View>(Rect(100, 100, 40, 20));
  ui().window()->addSubview(v);
  // With the default anchor, the position is the centre of (100, 100, 40, 20).
  EXPECT_EQ(v->layer().position(), Point(120, 110));
  v->layer().setAnchorPoint({0, 0});  // the position stays, the frame moves
  EXPECT_EQ(v->layer().position(), Point(120, 110));
  // With anchor (0, 0), the position becomes the top-left corner.
  EXPECT_EQ(v->frame(), Rect(120, 110, 40, 20));
  v->setTransform(AffineTransform::rotation(M_PI / 2));  // turns about the top-left corner
  // Turned a quarter about (120, 110), the 40 x 20 view covers x 100..120 and y 110..150.
  expectRectNear(v->frame(), Rect(100, 110, 20, 40));
  // Its top-right corner (40, 0) swings down to (120, 150).
  expectPointNear(v->convertPointTo({40, 0}, nullptr), {120, 150});
  // (110, 140) lies only in the turned area.
  EXPECT_EQ(ui().window()->hitTest({110, 140}, nullptr), v);
}

TEST_F(ViewGeometry, ConvertsPointsAndRectsBetweenNestedTransformedViews) {
  auto& window = ui().window();
  auto outer = std::make_shared<ui::View>(Rect(100, 100, 200, 100));  // centre (200, 150)
  outer->setTransform(AffineTransform::rotation(M_PI / 2));
  auto inner = std::make_shared<ui::View>(Rect(20, 10, 40, 20));  // centre (40, 20) in outer
  inner->setTransform(AffineTransform::scale(2, 2));
  window->addSubview(outer);
  outer->addSubview(inner);

  // inner's (0, 0) is 40 x 20 -> 80 x 40 around its centre: (0, 0) lands at (0, 0) of outer.
  expectPointNear(inner->convertPointTo({0, 0}, outer.get()), {0, 0});
  // (10, 5) is (-10, -5) from inner's centre (20, 10); doubled and added to inner's centre (40,
  // 20) in outer, it gives (20, 10).
  expectPointNear(inner->convertPointTo({10, 5}, outer.get()), {20, 10});
  // outer turns a quarter clockwise about (200, 150): its (0, 0) (offset -100, -50 from the
  // centre) goes to (200 + 50, 150 - 100).
  expectPointNear(outer->convertPointTo({0, 0}, nullptr), {250, 50});
  // inner's (10, 5) is outer's (20, 10), offset (-80, -40) from outer's centre, which the quarter
  // turn sends to (200 + 40, 150 - 80).
  expectPointNear(inner->convertPointTo({10, 5}, nullptr), {240, 70});
  // And back, between siblings, and for rectangles.
  expectPointNear(inner->convertPointFrom({240, 70}, nullptr), {10, 5});
  auto sibling = std::make_shared<ui::View>(Rect(200, 40, 10, 10));
  window->addSubview(sibling);
  // The sibling's origin (200, 40) subtracted from the window point (240, 70).
  expectPointNear(inner->convertPointTo({10, 5}, sibling.get()), {40, 30});
  expectPointNear(sibling->convertPointTo({40, 30}, inner.get()), {10, 5}, 1e-9);
  // The corners (0, 0) and (10, 5) go to (250, 50) and (240, 70); the result is the box around
  // them.
  expectRectNear(inner->convertRectTo({0, 0, 10, 5}, nullptr), Rect(240, 50, 10, 20));
  expectRectNear(inner->convertRectFrom({240, 50, 10, 20}, nullptr), Rect(0, 0, 10, 5));
}

TEST_F(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
  struct Row {
    const char* name;
    unsigned mask;
    Rect expected;
  };
  // A 100 x 100 parent with a child at (10, 20, 30, 40) grows to 200 x 150.
  const std::vector<Row> rows = {
      {"none", ui::AutoresizingNone, {10, 20, 30, 40}},
      {"flexible width", ui::AutoresizingFlexibleWidth, {10, 20, 130, 40}},
      {"flexible height", ui::AutoresizingFlexibleHeight, {10, 20, 30, 90}},
      {"flexible left margin", ui::AutoresizingFlexibleLeftMargin, {110, 20, 30, 40}},
      {"flexible bottom margin", ui::AutoresizingFlexibleBottomMargin, {10, 20, 30, 40}},
      {"flexible top margin", ui::AutoresizingFlexibleTopMargin, {10, 70, 30, 40}},
      // Both margins: 10 and 60 share 100 as 1:6.
      {"flexible both margins",
       ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin,
       {10 + 100.0 / 7, 20, 30, 40}},
      {"width and height", ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight, {10, 20, 130, 90}},
  };
  // The parent grows by 100 in width and 50 in height; a single flexible part absorbs all of it,
  // e.g. width 30 + 100 = 130 or top 20 + 50 = 70. For both margins the right one is 100 - 10 - 30
  // = 60, so the left gets 100 x 10/70.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto parent = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
    auto child = std::make_shared<ui::View>(Rect(10, 20, 30, 40));
    child->setAutoresizingMask(row.mask);
    parent->addSubview(child);
    parent->setFrame({0, 0, 200, 150});
    expectRectNear(child->frame(), row.expected);
  }
  // Off: nothing moves.
  auto parent = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
  auto child = std::make_shared<ui::View>(Rect(10, 20, 30, 40));
  child->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  // With autoresizing off on the parent, the child's mask is ignored.
  parent->setAutoresizesSubviews(false);
  parent->addSubview(child);
  parent->setFrame({0, 0, 200, 150});
  EXPECT_EQ(child->frame(), Rect(10, 20, 30, 40));
}

TEST_F(ViewGeometry, SubviewOrderFollowsInsertionsAndMoves) {
  auto parent = std::make_shared<ui::View>(Rect(0, 0, 10, 10));
  auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>(), c = std::make_shared<ui::View>(),
       d = std::make_shared<ui::View>();
  a->setTag(1), b->setTag(2), c->setTag(3), d->setTag(4);
  auto order = [&] {
    std::string s;
    for (auto& v : parent->subviews()) s += std::to_string(v->tag());
    return s;
  };
  parent->addSubview(a);
  parent->addSubview(b);
  // Index 0 is the back of the order.
  parent->insertSubview(c, 0);
  EXPECT_EQ(order(), "312");
  parent->insertSubviewBelow(d, b.get());
  EXPECT_EQ(order(), "3142");
  // "3142" loses 3 and gets it back just above 2, giving "1423".
  parent->insertSubviewAbove(c, b.get());  // a move among siblings
  EXPECT_EQ(order(), "1423");
  parent->bringSubviewToFront(a.get());
  EXPECT_EQ(order(), "4231");
  parent->sendSubviewToBack(c.get());
  EXPECT_EQ(order(), "3421");
  b->removeFromSuperview();
  EXPECT_EQ(order(), "341");
  EXPECT_EQ(b->superview(), nullptr);
  // viewWithTag finds a subview by its tag, or nullptr when none has it.
  EXPECT_EQ(parent->viewWithTag(4), d);
  EXPECT_EQ(parent->viewWithTag(9), nullptr);

  // Adding to another parent takes the view out of the first.
  auto other = std::make_shared<ui::View>();
  other->addSubview(a);
  EXPECT_EQ(order(), "34");
  EXPECT_EQ(a->superview(), other);
}

TEST_F(ViewGeometry, RefusesCyclesInTheTree) {
  auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>();
  a->addSubview(b);
  // Each refused add logs this error, which must be announced before the call.
  expectErrorLog("refused to add a view");
  b->addSubview(a);
  expectErrorLog("refused to add a view");
  a->addSubview(a);
  // After both refusals, a stays unparented and b childless.
  EXPECT_EQ(a->superview(), nullptr);
  EXPECT_EQ(b->subviews().size(), 0u);
}

TEST_F(ViewGeometry, SuperviewIsWeakAndSubviewsStrong) {
  std::weak_ptr<ui::View> weakChild, weakParent;
  {
    auto parent = std::make_shared<ui::View>();
    auto child = std::make_shared<ui::View>();
    parent->addSubview(child);
    weakChild = child;
    weakParent = parent;
  }
  // Once the scope ends neither view survives: the child holds no strong reference to its parent.
  EXPECT_TRUE(weakParent.expired());
  EXPECT_TRUE(weakChild.expired());

  auto parent = std::make_shared<ui::View>();
  {
    auto child = std::make_shared<ui::View>();
    parent->addSubview(child);
    weakChild = child;
  }
  // The parent alone keeps the child alive after the child's own reference is gone.
  ASSERT_FALSE(weakChild.expired());
  parent.reset();
  EXPECT_TRUE(weakChild.expired());
}

class CountingView : public ui::View {
 public:
  using View::View;
  // Counts each layout pass.
  void layoutSubviews() override { ++layouts; }
  // Logs entering when given a window and leaving when given null.
  void willMoveToWindow(ui::Window* w) override { journal.push_back(w ? "will enter" : "will leave"); }
  void didMoveToWindow() override { journal.push_back(window() ? "did enter" : "did leave"); }
  int layouts = 0;
  std::vector<std::string> journal;
};

TEST_F(ViewGeometry, LayoutRunsOnceBeforeDrawingAfterItWasAskedFor) {
  auto v = std::make_shared<CountingView>(Rect(0, 0, 50, 50));
  ui().window()->addSubview(v);
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 1);
  v->setNeedsLayout();
  // Two requests before a render give a single pass.
  v->setNeedsLayout();
  ui().render();
  EXPECT_EQ(v->layouts, 2);
  v->setFrame({0, 0, 60, 50});  // a size change asks for layout
  ui().render();
  EXPECT_EQ(v->layouts, 3);
  v->setFrame({10, 0, 60, 50});  // a move does not
  ui().render();
  EXPECT_EQ(v->layouts, 3);
}

TEST_F(ViewGeometry, WindowHooksAndOwnerHearOfWindowChanges) {
  auto container = std::make_shared<ui::View>();
  auto v = std::make_shared<CountingView>(Rect(0, 0, 5, 5));
  container->addSubview(v);
  // container is not in a window yet, so adding v to it calls no hooks.
  EXPECT_TRUE(v->journal.empty());
  ui().window()->addSubview(container);
  EXPECT_EQ(v->window(), ui().window());
  container->addSubview(v);  // same window: no calls
  container->removeFromSuperview();
  EXPECT_EQ(v->window(), nullptr);
  // Entering and leaving each call will and then did, once.
  EXPECT_EQ(v->journal, (std::vector<std::string>{"will enter", "did enter", "will leave", "did leave"}));
}

TEST_F(ViewGeometry, SizeToFitUsesSizeThatFits) {
  class Fitting : public ui::View {
   public:
    using View::View;
    Size sizeThatFits(Size) const override { return {42, 17}; }
  };
  auto v = std::make_shared<Fitting>(Rect(5, 6, 1, 1));
  // Keeps the origin and takes the size from sizeThatFits.
  v->sizeToFit();
  EXPECT_EQ(v->frame(), Rect(5, 6, 42, 17));
  // className reports the dynamic type's own name, for a local subclass as for the window.
  EXPECT_EQ(v->className(), "Fitting");
  EXPECT_EQ(ui().window()->className(), "Window");
}

}  // namespace
