// View controllers, navigation and tab bar controllers, modal presentation: the appearance
// calls each transition sends, a navigation subclass that overrides push and pop, bar item
// layout and tab spacing.
#include <algorithm>

#include <gtest/gtest.h>

#include "gfx/Canvas.h"
#include "gfx/FontRegistry.h"
#include "gfx/ImageContext.h"
#include "ui/BarLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TabBarController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

// Writes "name:willAppear(1)" and the like into a shared log.
class Rec : public ViewController {
 public:
  // Rec does not own the log; it only keeps the pointer. Every Log passed in must outlive any
  // appearance call the Rec can still get.
  Rec(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  void viewWillAppear(bool a) override { note("willAppear", a); }
  void viewDidAppear(bool a) override { note("didAppear", a); }
  void viewWillDisappear(bool a) override { note("willDisappear", a); }
  void viewDidDisappear(bool a) override { note("didDisappear", a); }

 private:
  // A Rec named "A" that gets viewWillAppear(true) writes "A:willAppear(1)". The expected lists in
  // the tests compare these strings exactly, so changing the format changes every row.
  void note(const char* what, bool animated) { log_->push_back(name_ + ":" + what + (animated ? "(1)" : "(0)")); }
  std::string name_;
  Log* log_;
};

// Logs the container's own appearance calls under the fixed name "nav". It overrides nothing else,
// so push, pop and presentation keep the base behaviour while the rows see where the container's
// calls fall among its child's.
class RecNav : public NavigationController {
 public:
  RecNav(Log* log) : log_(log) {}
  void viewWillAppear(bool a) override { log_->push_back(std::string("nav:willAppear") + (a ? "(1)" : "(0)")); }
  void viewDidAppear(bool a) override { log_->push_back(std::string("nav:didAppear") + (a ? "(1)" : "(0)")); }
  void viewWillDisappear(bool a) override { log_->push_back(std::string("nav:willDisappear") + (a ? "(1)" : "(0)")); }
  void viewDidDisappear(bool a) override { log_->push_back(std::string("nav:didDisappear") + (a ? "(1)" : "(0)")); }

 private:
  Log* log_;
};

// A root screen that embeds a tab bar controller's view without making it a child.
class EmbeddingRoot : public Rec {
 public:
  // The shared_ptr keeps the tab bar controller alive, because no parent controller holds it.
  EmbeddingRoot(Log* log, std::shared_ptr<TabBarController> tabs) : Rec("root", log), tabs_(std::move(tabs)) {}
  // The base loadView runs first so that view() exists. The tab bar controller's view is then
  // added at the root's bounds, with no child-controller call. The rows that use this class show
  // that T0 still gets appearance calls after root's.
  void loadView() override {
    ViewController::loadView();
    auto v = tabs_->view();
    v->setFrame(view()->bounds());
    view()->addSubview(v);
  }

 private:
  std::shared_ptr<TabBarController> tabs_;
};

// windows_ keeps every window made by newWindow alive until the fixture ends, since the table test
// makes one window per row.
class ControllersTest : public ui::testing::UITest {
 protected:
  // A fresh key window for each scenario.
  std::shared_ptr<Window> newWindow() {
    auto w = std::make_shared<Window>();
    w->makeKeyAndVisible();
    windows_.push_back(w);
    return w;
  }
  std::vector<std::shared_ptr<Window>> windows_;
};

// For each row, the calls that act sends before returning are checked against atStart, and the
// calls sent during the next 0.5 seconds against atEnd. Non-animated changes send all four calls
// at once, which leaves their atEnd empty.
TEST_F(ControllersTest, TransitionsSendAppearanceCallsAtTheirStartAndEnd) {
  struct Row {
    std::string name;
    // Builds the scene (appearance calls of the set-up are dropped), then starts the change.
    std::function<void(Log&, Window&, std::function<void()>& act)> setUp;
    Log atStart;
    Log atEnd;
  };
  std::vector<Row> rows = {
      {"push animated",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto a = std::make_shared<Rec>("A", &log);
         auto nav = NavigationController::create(a);
         setRootViewController(w, nav);
         // nav is captured by value, so the controller outlives setUp until act runs. log is
         // captured by reference and stays valid because act is called within the same loop
         // iteration that owns the Log.
         act = [nav, &log] { nav->pushViewController(std::make_shared<Rec>("B", &log), true); };
       },
       {"A:willDisappear(1)", "B:willAppear(1)"},
       {"A:didDisappear(1)", "B:didAppear(1)"}},
      {"push not animated",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto nav = NavigationController::create(std::make_shared<Rec>("A", &log));
         setRootViewController(w, nav);
         // Same scene as the animated push. With animated false, both will and both did calls
         // arrive before pushViewController returns.
         act = [nav, &log] { nav->pushViewController(std::make_shared<Rec>("B", &log), false); };
       },
       {"A:willDisappear(0)", "B:willAppear(0)", "A:didDisappear(0)", "B:didAppear(0)"},
       {}},
      {"pop animated",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto nav = NavigationController::create(std::make_shared<Rec>("A", &log));
         setRootViewController(w, nav);
         // This push has no animation, so the stack is A, B before act, and its calls are cleared
         // with the rest of the set-up.
         nav->pushViewController(std::make_shared<Rec>("B", &log), false);
         act = [nav] { nav->popViewControllerAnimated(true); };
       },
       {"B:willDisappear(1)", "A:willAppear(1)"},
       {"B:didDisappear(1)", "A:didAppear(1)"}},
      {"present full screen",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto a = std::make_shared<Rec>("A", &log);
         // RecNav is made with make_shared and then given its root through
         // initWithRootViewController, the two-step form these tests use for subclasses.
         auto nav = std::make_shared<RecNav>(&log);
         nav->initWithRootViewController(a);
         setRootViewController(w, nav);
         // The presentation starts from A, the child. The expected order is M's willAppear, then
         // the container's willDisappear, then its child's.
         act = [a, &log] { a->presentViewController(std::make_shared<Rec>("M", &log), true); };
       },
       {"M:willAppear(1)", "nav:willDisappear(1)", "A:willDisappear(1)"},
       {"M:didAppear(1)", "nav:didDisappear(1)", "A:didDisappear(1)"}},
      {"dismiss",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto a = std::make_shared<Rec>("A", &log);
         auto nav = std::make_shared<RecNav>(&log);
         nav->initWithRootViewController(a);
         setRootViewController(w, nav);
         auto m = std::make_shared<Rec>("M", &log);
         // M is already shown without animation when act runs, so the row sees only the
         // dismissal's calls.
         a->presentViewController(m, false);
         // Dismissing from M itself sends the mirror order: M first, then nav, then A.
         act = [m] { m->dismissViewController(true); };
       },
       {"M:willDisappear(1)", "nav:willAppear(1)", "A:willAppear(1)"},
       {"M:didDisappear(1)", "nav:didAppear(1)", "A:didAppear(1)"}},
      {"tab switch",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto tabs = std::make_shared<TabBarController>();
         tabs->setViewControllers({std::make_shared<Rec>("T0", &log), std::make_shared<Rec>("T1", &log)});
         setRootViewController(w, tabs);
         // setSelectedIndex takes no animated flag. The switch sends all four calls with (0) at
         // once.
         act = [tabs] { tabs->setSelectedIndex(1); };
       },
       {"T0:willDisappear(0)", "T1:willAppear(0)", "T0:didDisappear(0)", "T1:didAppear(0)"},
       {}},
      {"view embedded without containment",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto tabs = std::make_shared<TabBarController>();
         tabs->setViewControllers({std::make_shared<Rec>("T0", &log), std::make_shared<Rec>("T1", &log)});
         auto root = std::make_shared<EmbeddingRoot>(&log, tabs);
         // view() loads the root here, so loadView embeds the tabs view before act. act then only
         // attaches the root, and the row checks that T0 follows root in both will and did calls.
         root->view();
         act = [&w, root] { setRootViewController(w, root); };
       },
       {"root:willAppear(0)", "T0:willAppear(0)", "root:didAppear(0)", "T0:didAppear(0)"},
       {}},
      {"push over a screen that embeds a tab bar controller",
       [](Log& log, Window& w, std::function<void()>& act) {
         auto tabs = std::make_shared<TabBarController>();
         tabs->setViewControllers({std::make_shared<Rec>("T0", &log), std::make_shared<Rec>("T1", &log)});
         auto root = std::make_shared<EmbeddingRoot>(&log, tabs);
         auto nav = NavigationController::create(root);
         setRootViewController(w, nav);
         // The embedded, non-child T0 gets willDisappear(1) and didDisappear(1) right after root's
         // own calls.
         act = [nav, &log] { nav->pushViewController(std::make_shared<Rec>("B", &log), true); };
       },
       {"root:willDisappear(1)", "T0:willDisappear(1)", "B:willAppear(1)"},
       {"root:didDisappear(1)", "T0:didDisappear(1)", "B:didAppear(1)"}},
  };
  for (auto& row : rows) {
    SCOPED_TRACE(row.name);
    Log log;
    auto w = newWindow();
    std::function<void()> act;
    row.setUp(log, *w, act);
    // The set-up is allowed to settle, and its calls are cleared, so that only act's calls are
    // compared.
    ui().advance(0.5);
    log.clear();
    act();
    EXPECT_EQ(log, row.atStart);
    log.clear();
    // After 0.5 seconds the animated rows have ended, so their did calls are in the log.
    ui().advance(0.5);
    EXPECT_EQ(log, row.atEnd);
    // The root is detached while this iteration's log is still alive, so any disappear calls land
    // in a live Log. The window itself stays in windows_.
    setRootViewController(*w, nullptr);
  }
}

TEST_F(ControllersTest, PresentationTakesThePresenterOutOfTheWindowUntilDismissed) {
  Log log;
  auto w = ui().window();
  w->layoutIfNeeded();
  auto a = std::make_shared<Rec>("A", &log);
  auto nav = NavigationController::create(a);
  setRootViewController(*w, nav);
  auto m = std::make_shared<Rec>("M", &log);
  int completions = 0;
  a->presentViewController(m, true, [&] { ++completions; });
  EXPECT_EQ(completions, 0);
  // The completion has not run and nav's view is still in the window while the animation runs.
  EXPECT_EQ(nav->view()->window(), w) << "the presenter stays until the end";
  ui().advance(0.4);
  EXPECT_EQ(completions, 1);
  // The presentation was started from A, but it is recorded on nav, and M answers nav as its
  // presenter.
  EXPECT_EQ(nav->presentedViewController(), m) << "the outermost parent presents";
  EXPECT_EQ(m->presentingViewController(), nav);
  // Once presented, the presenter's view is out of the window and M's view fills the window's
  // bounds.
  EXPECT_EQ(nav->view()->window(), nullptr);
  EXPECT_EQ(m->view()->frame(), w->bounds());

  // A second presentation from the same presenter is refused.
  expectErrorLog("already presents");
  // a lies under nav, which already presents M, so this call only logs the error that
  // expectErrorLog was told to expect.
  a->presentViewController(std::make_shared<Rec>("X", &log), false);

  // A non-animated dismissal runs its completion before returning, which is why completions is
  // already 2 on the next check.
  nav->dismissViewController(false, [&] { ++completions; });
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(nav->view()->superview(), w);
  EXPECT_EQ(m->view()->superview(), nullptr);
  // nav's view is put back at index 0 among the window's subviews, under anything added later.
  EXPECT_EQ(w->subviews().front(), nav->view()) << "the presenter's view goes back where it was";
}

TEST_F(ControllersTest, StackOperationsKeepChildrenAndTheBarInStep) {
  Log log;
  auto w = ui().window();
  w->layoutIfNeeded();
  auto a = std::make_shared<Rec>("A", &log);
  auto b = std::make_shared<Rec>("B", &log);
  auto c = std::make_shared<Rec>("C", &log);
  // a's title becomes the back item's text once another screen is pushed over a.
  a->setTitle("书架");
  b->setTitle("B");
  auto nav = NavigationController::create(a);
  setRootViewController(*w, nav);
  nav->pushViewController(b, false);
  // The checks that follow run before any time advances: an animated push sets
  // navigationController and the bar's top item at its start.
  nav->pushViewController(c, true);
  EXPECT_EQ(c->navigationController(), nav);
  EXPECT_EQ(nav->navigationBar()->topItem(), c->navigationItemPtr());
  ui().advance(0.4);

  // The popped controllers come back in stack order, bottom first: b, then c. Both lose their
  // parent.
  auto popped = nav->popToRootViewControllerAnimated(false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], b);
  EXPECT_EQ(popped[1], c);
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_EQ(nav->viewControllers(), std::vector<std::shared_ptr<ViewController>>{a});
  EXPECT_EQ(a->view()->window(), w);
  // A pop at the root returns nullptr and leaves the stack as it is.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";

  nav->setViewControllers({a, b, c}, false);
  // After setViewControllers replaces the stack with a, b, c, popping to a removes two
  // controllers.
  EXPECT_EQ(nav->popToViewController(a, false).size(), 2u);
  EXPECT_EQ(nav->topViewController(), a);

  expectErrorLog("on the stack already");
  // a is already on the stack, so this push only logs the expected error.
  nav->pushViewController(a, false);

  // The back item of a pushed screen pops it.
  nav->pushViewController(b, false);
  w->layoutIfNeeded();
  auto back = ui().findByText("\u2039 书架");
  ASSERT_TRUE(back);
  ui().tap(*back);
  ui().advance(0.5);
  EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(ControllersTest, NavigationBarHidesWithAndWithoutAnimation) {
  auto w = ui().window();
  w->layoutIfNeeded();
  auto nav = NavigationController::create(std::make_shared<ViewController>());
  setRootViewController(*w, nav);
  auto bar = nav->navigationBar();
  // The bar is 375 wide and 44 high and starts at y 20, below the window's top 20 points.
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 20, 375, 44));
  // isNavigationBarHidden turns true at once. The bar view itself stays visible while it slides
  // and is hidden only after 0.3 seconds.
  nav->setNavigationBarHidden(true, true);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  EXPECT_FALSE(bar->isHidden()) << "it slides away first";
  ui().advance(0.3);
  EXPECT_TRUE(bar->isHidden());
  // A non-animated show unhides the bar at once and restores the same frame.
  nav->setNavigationBarHidden(false, false);
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->frame(), gfx::Rect(0, 20, 375, 44));
}

// A stack that slides its own view on push and keeps a back view in its superview, as a
// drag-back stack does.
class SlidingNav : public NavigationController {
 public:
  // The base push runs without animation, so the stack change and its appearance calls happen at
  // once. This override then animates the navigation view itself.
  void pushViewController(std::shared_ptr<ViewController> vc, bool animated) override {
    calls.push_back("push");
    NavigationController::pushViewController(std::move(vc), false);
    if (!animated) return;
    auto v = view();
    auto sup = v->superview();
    // The back view is made once, at the navigation view's bounds on the first animated push, and
    // reused on later pushes.
    if (!back) back = std::make_shared<View>(v->bounds());
    back->setBackgroundColor(gfx::Color::black());
    // The back view goes directly below the navigation view in that view's superview. Nothing is
    // inserted while the navigation view has no superview.
    if (sup) sup->insertSubviewBelow(back, v.get());
    gfx::Rect b = v->bounds();
    // The model frame is moved right by one width; with 375-wide bounds it starts at x 375.
    // View::animate then slides it back to the bounds.
    v->setFrame(b.offsetBy(b.width(), 0));
    View::animate(0.3, [v, b] { v->setFrame(b); });
  }
  // The flag it was asked with is recorded, but the base pop always runs without animation.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated) override {
    calls.push_back(animated ? "pop(1)" : "pop(0)");
    return NavigationController::popViewControllerAnimated(false);
  }
  std::vector<std::string> calls;
  std::shared_ptr<View> back;
};

TEST_F(ControllersTest, SubclassOverridesPushAndPopAndUsesTheSuperview) {
  auto w = ui().window();
  w->layoutIfNeeded();
  auto root = std::make_shared<ViewController>();
  root->setTitle("Root");
  auto nav = std::make_shared<SlidingNav>();
  nav->initWithRootViewController(root);
  setRootViewController(*w, nav);
  auto top = std::make_shared<ViewController>();
  nav->pushViewController(top, true);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  ASSERT_TRUE(nav->back);
  // The back view has the window as its superview, the same superview as the navigation view.
  EXPECT_EQ(nav->back->superview(), w) << "the subclass's view sits in the navigation view's superview";
  auto& subs = w->subviews();
  auto backAt = std::find(subs.begin(), subs.end(), nav->back) - subs.begin();
  auto navAt = std::find(subs.begin(), subs.end(), nav->view()) - subs.begin();
  // backAt + 1 == navAt means the back view sits directly under the navigation view.
  EXPECT_EQ(backAt + 1, navAt);
  EXPECT_EQ(nav->view()->frame().x(), 0) << "the model takes the end value at once";
  ui().advance(0.15);
  // The centre is 562.5 at the start of the slide and 187.5 at its end. A tolerance of 188.5
  // around 562.5 accepts any point along the way, and the next check excludes the end value
  // itself.
  EXPECT_NEAR(nav->view()->layer().presentation().position.x, 375 + 375 / 2.0, 375 / 2.0 + 1)
      << "what is shown is still sliding in";
  EXPECT_GT(nav->view()->layer().presentation().position.x, 375 / 2.0);
  ui().advance(0.3);
  w->layoutIfNeeded();

  // The bar's back item reaches the subclass's pop.
  auto back = ui().findByText("\u2039 Root");
  ASSERT_TRUE(back);
  ui().tap(*back);
  // The tap reaches the override with animated true, which logs "pop(1)". The stack then returns
  // to root.
  EXPECT_EQ(nav->calls, (std::vector<std::string>{"push", "pop(1)"}));
  EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(ControllersTest, BarItemsAreLaidOutFromTheEdgesWithFixedSpaces) {
  auto bar = std::make_shared<NavigationBar>(gfx::Rect(0, 20, 375, 44));
  ui().window()->addSubview(bar);
  auto item = std::make_shared<NavigationItem>("标题");
  auto leftView = std::make_shared<View>(gfx::Rect(0, 0, 30, 30));
  auto right1 = std::make_shared<View>(gfx::Rect(0, 0, 44, 30));
  auto right2 = std::make_shared<View>(gfx::Rect(0, 0, 20, 20));
  // A leading fixed space of -10 is set on each side.
  item->setLeftBarButtonItems({BarButtonItem::fixedSpace(-10), BarButtonItem::withCustomView(leftView)});
  item->setRightBarButtonItems(
      {BarButtonItem::fixedSpace(-10), BarButtonItem::withCustomView(right1), BarButtonItem::withCustomView(right2)});
  auto titleView = std::make_shared<View>(gfx::Rect(0, 0, 100, 31));
  item->setTitleView(titleView);
  bar->pushNavigationItem(item);
  bar->layoutIfNeeded();
  // Worked layout of the items. Each side starts 6 points from its edge, with 8 points between
  // neighbouring right items: right1 at 375-6-44 = 325 and right2 at 325-8-20 = 297. Views are
  // centred in 44 points of height: (44-30)/2 = 7 and (44-20)/2 = 12. The title view's x is
  // (375-100)/2 = 137.5.
  EXPECT_EQ(leftView->frame(), gfx::Rect(6, 7, 30, 30));
  EXPECT_EQ(right1->frame(), gfx::Rect(375 - 6 - 44, 7, 44, 30));
  EXPECT_EQ(right2->frame(), gfx::Rect(375 - 6 - 44 - 8 - 20, 12, 20, 20));
  EXPECT_EQ(titleView->frame(), gfx::Rect(137.5, 7, 100, 31));
  EXPECT_EQ(bar->subviews().front(), bar->backgroundView()) << "the background stays subview 0";

  // Disabling an item stops its view's touches; replacing the items removes the old views.
  item->rightBarButtonItems()[1]->setEnabled(false);
  EXPECT_FALSE(right1->isUserInteractionEnabled());
  item->setRightBarButtonItems({});
  bar->layoutIfNeeded();
  EXPECT_EQ(right1->superview(), nullptr);
}

TEST_F(ControllersTest, BarBackgroundImageAndShadowFollowTheirImages) {
  auto bar = std::make_shared<NavigationBar>(gfx::Rect(0, 20, 375, 44));
  ui().window()->addSubview(bar);
  bar->layoutIfNeeded();
  auto bg = bar->backgroundView();
  // The background starts 20 points above the bar and is 20 points taller, so it covers the area
  // above y 20 as well.
  EXPECT_EQ(bg->frame(), gfx::Rect(0, -20, 375, 64)) << "under the status bar too";
  auto red = gfx::Image::withColor(gfx::Color::red(), {3, 3}, 2).stretchable(1, 1);
  bar->setBackgroundImage(red);
  EXPECT_FALSE(bg->layer().contents().isEmpty());
  // A 3-point image with 1-point caps: the blue edge keeps one point, the red middle stretches.
  auto capped = gfx::ImageContext::render({3, 3}, true, 1, [](gfx::Canvas& c) {
    c.setFillColor(gfx::Color::blue());
    c.fillRect({0, 0, 3, 3});
    c.setFillColor(gfx::Color::red());
    c.fillRect({1, 1, 1, 1});
  });
  bar->setBackgroundImage(capped.stretchable(1, 1));
  gfx::Image drawn = ui().render();
  // The three pixels fall in the stretched middle, on the left edge, and in the top row, which
  // lies above the bar inside the background's extra 20 points.
  EXPECT_TRUE(drawn.pixelColor(200, 80).nearlyEquals(gfx::Color::red(), 0.02));
  EXPECT_TRUE(drawn.pixelColor(0, 60).nearlyEquals(gfx::Color::blue(), 0.02)) << "the left cap";
  EXPECT_TRUE(drawn.pixelColor(200, 0).nearlyEquals(gfx::Color::blue(), 0.02)) << "the top cap, under the status bar";
  // An empty image clears both the layer contents and the background colour.
  bar->setBackgroundImage(gfx::Image());
  EXPECT_TRUE(bg->layer().contents().isEmpty());
  EXPECT_TRUE(bg->backgroundColor().isClear()) << "an empty image makes the bar clear";
  bar->setShadowImage(gfx::Image());
  // An empty shadow image hides the background view's first subview.
  EXPECT_TRUE(bg->subviews().front()->isHidden());
  gfx::Image shot = ui().render();
  EXPECT_TRUE(shot.pixelColor(10, 100).nearlyEquals(gfx::Color::white())) << "nothing drawn for a clear bar";
}

TEST_F(ControllersTest, CentredTabItemsKeepTheirSpacingOnEachScreenWidth) {
  struct Row {
    double width;
  };
  for (Row row : std::vector<Row>{{375}, {320}}) {
    SCOPED_TRACE(row.width);
    auto bar = std::make_shared<TabBar>(gfx::Rect(0, 0, row.width, 49));
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (const char* title : {"书架", "书城", "设置"}) {
      auto item = std::make_shared<TabBarItem>(title, gfx::Image::withColor(gfx::Color::blue(), {30, 30}, 2),
                                               gfx::Image::withColor(gfx::Color::red(), {30, 30}, 2));
      item->setRenderingMode(ImageRenderingMode::AlwaysOriginal);
      item->setTitlePositionAdjustment({0, -3});
      items.push_back(item);
    }
    bar->setItems(items);
    bar->setItemPositioning(TabBarItemPositioning::Centered);
    // The spacing scales with the width: 113 at 375 and about 96.4 at 320. At 375 the three
    // 30-wide buttons and two gaps take 316 points, which leaves (375-316)/2 = 29.5 on each side.
    const double spacing = row.width * 113 / 375;
    bar->setItemSpacing(spacing);
    bar->layoutIfNeeded();
    auto& b = bar->buttons();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_NEAR(b[1]->frame().minX() - b[0]->frame().maxX(), spacing, 1e-9);
    EXPECT_NEAR(b[2]->frame().minX() - b[1]->frame().maxX(), spacing, 1e-9);
    EXPECT_NEAR(b[0]->frame().minX(), row.width - b[2]->frame().maxX(), 1e-9) << "centred";
    EXPECT_EQ(b[0]->frame().width(), 30) << "as wide as the image";
    // The title sits 3 points higher than without the offset.
    auto label = bar->titleLabels()[0];
    // The bottom ends at 43, which is 49-3-3.
    EXPECT_NEAR(label->frame().maxY(), 49 - 3 - 3, 1e-9);

    // Each item takes taps in its whole share of the bar, not only on its 30-point image:
    // the bar's ends, the gaps up to their middles, the strip above the title.
    std::vector<int> tapped;
    bar->onItemTapped = [&](const std::shared_ptr<TabBarItem>& item) {
      tapped.push_back(int(std::find(items.begin(), items.end(), item) - items.begin()));
    };
    ui().window()->addSubview(bar);
    // The bar is added and then moved to y 600, so the taps at y 602 to 647 fall inside its 49
    // points.
    bar->setFrame(gfx::Rect(0, 600, row.width, 49));
    // The midpoint of each gap is the border between two items' tap areas. Taps two points to
    // either side of it check both neighbours.
    const double gap0 = (b[0]->frame().maxX() + b[1]->frame().minX()) / 2;
    const double gap1 = (b[1]->frame().maxX() + b[2]->frame().minX()) / 2;
    struct Tap {
      double x, y;
      int item;
    };
    for (Tap tap : std::vector<Tap>{{2, 625, 0},
                                    {gap0 - 2, 646, 0},
                                    {gap0 + 2, 602, 1},
                                    {row.width / 2, 625, 1},
                                    {gap1 - 2, 640, 1},
                                    {gap1 + 2, 625, 2},
                                    {row.width - 2, 647, 2}}) {
      tapped.clear();
      ui().tap({tap.x, tap.y});
      EXPECT_EQ(tapped, std::vector<int>{tap.item}) << "at " << tap.x << ", " << tap.y;
    }
    bar->removeFromSuperview();
  }
}

class TabDelegate : public TabBarControllerDelegate {
 public:
  bool tabBarControllerShouldSelectViewController(TabBarController& tabs, ViewController& vc) override {
    log.push_back("should");
    // Refuses the tab that is already selected, and refuses every tab while allow is false. Each
    // ask is logged.
    return &vc != tabs.selectedViewController().get() && allow;
  }
  void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) override { log.push_back("did"); }
  std::vector<std::string> log;
  bool allow = true;
};

TEST_F(ControllersTest, TabTapsAskTheDelegateAndColourTitlesByState) {
  auto w = ui().window();
  w->layoutIfNeeded();
  auto tabs = std::make_shared<TabBarController>();
  auto t0 = std::make_shared<ViewController>();
  auto t1 = std::make_shared<ViewController>();
  t0->tabBarItem().setTitle("书架");
  t1->tabBarItem().setTitle("书城");
  // The appearance table is shared by all items, so the test clears it at its end.
  TabBarItem::appearance()[ControlStateNormal] = {gfx::Font::systemFont(11), gfx::Color::fromHex("959595")};
  TabBarItem::appearance()[ControlStateSelected] = {gfx::Font::systemFont(11), gfx::Color::fromHex("46befa")};
  tabs->setViewControllers({t0, t1});
  auto delegate = std::make_shared<TabDelegate>();
  tabs->setDelegate(delegate);
  setRootViewController(*w, tabs);
  w->layoutIfNeeded();
  EXPECT_EQ(t0->tabBarController(), tabs);
  auto labels = tabs->tabBar()->titleLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->textColor(), *gfx::Color::fromHex("46befa"));
  EXPECT_EQ(labels[1]->textColor(), *gfx::Color::fromHex("959595"));

  ui().tap(*tabs->tabBar()->buttons()[0]);
  // Only "should" is logged: a refused selection sends no did call.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should"})) << "the selected tab again: refused";
  delegate->log.clear();
  ui().tap(*tabs->tabBar()->buttons()[1]);
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"should", "did"}));
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(labels[1]->textColor(), *gfx::Color::fromHex("46befa"));
  EXPECT_EQ(t1->view()->window(), w);
  EXPECT_EQ(t0->view()->window(), nullptr);

  delegate->allow = false;
  ui().tap(*tabs->tabBar()->buttons()[0]);
  // While the delegate refuses, a tap leaves the selection unchanged.
  EXPECT_EQ(tabs->selectedIndex(), 1);
  tabs->setSelectedViewController(t0);
  EXPECT_EQ(tabs->selectedIndex(), 0) << "programmatic selection does not ask";
  TabBarItem::appearance().clear();
}

TEST_F(ControllersTest, ViewLoadsOnceAndAppearanceCallsAreNotRepeated) {
  struct Counting : ViewController {
    int loads = 0, appears = 0;
    void viewDidLoad() override { ++loads; }
    void viewWillAppear(bool) override { ++appears; }
  };
  auto vc = std::make_shared<Counting>();
  auto v = vc->view();
  // A second view() call returns the same view, so viewDidLoad has run only once.
  EXPECT_EQ(vc->view(), v);
  EXPECT_EQ(vc->loads, 1);
  EXPECT_EQ(ViewController::controllerOf(*v), vc);
  EXPECT_EQ(v->nextResponder(), vc.get()) << "the controller follows its view in the chain";
  ui().window()->addSubview(v);
  vc->beginAppearanceTransition(true, false);
  // Calling begin and then end by hand sends viewWillAppear once and leaves the state at Appeared.
  vc->endAppearanceTransition();
  EXPECT_EQ(vc->appears, 1);
  EXPECT_EQ(vc->appearanceState(), AppearanceState::Appeared);
}

}  // namespace

namespace {

TEST_F(ControllersTest, PushSlidesTheNewScreenInOverTheOldOne) {
  auto w = ui().window();
  auto a = std::make_shared<ViewController>();
  a->setTitle("书架");
  auto nav = NavigationController::create(a);
  setRootViewController(*w, nav);
  auto b = std::make_shared<ViewController>();
  b->setTitle("第二页");
  b->view()->setBackgroundColor(gfx::Color::fromRGBA8(0xf4, 0xf1, 0xe8));
  nav->pushViewController(b, true);
  EXPECT_TRUE(nav->isTransitioning());
  ui().advance(0.15);
  // Subtracting half the width from the centre gives each view's left edge.
  const double newX = b->view()->layer().presentation().position.x - 375 / 2.0;
  const double oldX = a->view()->layer().presentation().position.x - 375 / 2.0;
  EXPECT_GT(newX, 0);
  EXPECT_LT(newX, 375);
  EXPECT_LT(oldX, 0);
  // Midway through the push, the new screen's left edge lies between 0 and 375, and the old screen
  // has moved left by less than 30% of the width, about 112.5 points.
  EXPECT_GT(oldX, -375 * 0.3);
  ui().screenshot("navigation-push-midway");
  ui().advance(0.2);
  EXPECT_FALSE(nav->isTransitioning());
  // 0.35 seconds after the push, the transition has ended and the old screen's view is out of its
  // superview.
  EXPECT_EQ(a->view()->superview(), nullptr);
  ui().screenshot("navigation-pushed");
  // A push during a push finishes the first at once.
  nav->pushViewController(std::make_shared<ViewController>(), true);
  nav->pushViewController(std::make_shared<ViewController>(), true);
  // b's view leaves at once because the first of the two pushes was finished immediately.
  EXPECT_EQ(b->view()->superview(), nullptr);
  ui().advance(0.4);
  // The stack holds four controllers: a, b and the two new ones.
  EXPECT_EQ(nav->viewControllers().size(), 4u);
}

}  // namespace
