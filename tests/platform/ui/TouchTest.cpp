/*
 * Tests of touch delivery, driven by the harness's synthetic touches and clock. The Touches
 * fixture funnels every callback of its recording views and every action of recognizers hooked up
 * through attach into one shared journal of "name phase" strings. Each test then asserts the exact
 * order in which views, owners and gesture recognizers hear of a touch. The cases cover hit
 * testing, the responder chain through a view's owner, recognizer timing, exclusion and
 * cancellation, and the lifetime of touched views. A second fixture checks that typed text reaches
 * only the current first responder.
 */
#include <algorithm>

#include "platform/ui/Probes.h"
#include "base/RunLoop.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

using gfx::Point;
using gfx::Rect;
using ui::GestureState;
using ui::probes::Journal;
using ui::probes::RecordingView;

namespace {

class Touches : public ui::testing::UITest {
 protected:
  // Creates a recording view that logs under name into the fixture journal, and adds it to parent,
  // or to the window when no parent is given.
  std::shared_ptr<RecordingView> addRecorder(const Rect& frame, const std::string& name,
                                             const std::shared_ptr<ui::View>& parent = nullptr) {
    auto v = std::make_shared<RecordingView>(frame, &journal, name);
    (parent ? parent : std::static_pointer_cast<ui::View>(ui().window()))->addSubview(v);
    return v;
  }
  // Hooks a new recognizer of type R onto view and logs each action it fires as name plus the
  // state at that moment, for example "tap ended"; the recognizer is returned so the test can
  // configure it afterwards.
  template <class R>
  std::shared_ptr<R> attach(const std::shared_ptr<ui::View>& view, const std::string& name) {
    auto r = std::make_shared<R>();
    // name is copied into the lambda because the action runs long after attach returns.
    r->addAction([this, name](ui::GestureRecognizer& g) { journal.push_back(name + " " + stateName(g.state())); });
    view->addGestureRecognizer(r);
    return r;
  }
  static std::string stateName(GestureState s) {
    switch (s) {
      case GestureState::Possible:
        return "possible";
      case GestureState::Began:
        return "began";
      case GestureState::Changed:
        return "changed";
      case GestureState::Ended:
        return "ended";
      case GestureState::Cancelled:
        return "cancelled";
      case GestureState::Failed:
        return "failed";
    }
    // Reached only for a value outside the six listed states.
    return "?";
  }
  // Ordered log shared by all recording views, owners and attached recognizers; tests clear it
  // between phases so each expectation covers one gesture.
  Journal journal;
};

// Hit testing runs on model values; the rows cover each reason to skip a view.
TEST_F(Touches, HitTestingSkipsHiddenTransparentAndNonInteractiveViews) {
  // One hit-testing case: a setUp applied to the top view, and which of the two views the point
  // should hit.
  struct Row {
    const char* name;
    std::function<void(ui::View& top)> setUp;
    const char* expected;  // which view the point hits
  };
  const std::vector<Row> rows = {
      {"plain: the top view", [](ui::View&) {}, "top"},
      // Hidden or all but transparent: skipped, the view below gets it.
      {"hidden", [](ui::View& v) { v.setHidden(true); }, "bottom"},
      {"alpha below 0.01", [](ui::View& v) { v.setAlpha(0.009); }, "bottom"},
      {"alpha at 0.01 still takes touches", [](ui::View& v) { v.setAlpha(0.01); }, "top"},
      {"clear background takes touches", [](ui::View& v) { v.setBackgroundColor(gfx::Color::clear()); }, "top"},
      // Interaction off: skipped with its subviews.
      {"user interaction off", [](ui::View& v) { v.setUserInteractionEnabled(false); }, "bottom"},
      // Animating views take no touches unless the animation allows it.
      {"animating", [](ui::View& v) { ui::View::animate(1, [&] { v.setAlpha(0.5); }); }, "bottom"},
      {"animating, interaction allowed",
       [](ui::View& v) {
         ui::AnimationOptions o;
         o.allowUserInteraction = true;
         ui::View::animate(1, 0, o, [&] { v.setAlpha(0.5); });
       },
       "top"},
      // Model values decide: a view animating out of the way is hit where it will be.
      {"moved away (model)",
       [](ui::View& v) {
         ui::AnimationOptions o;
         o.allowUserInteraction = true;
         ui::View::animate(1, 0, o, [&] { v.setCenter({300, 600}); });
       },
       "bottom"},
  };
  // Each row builds a fresh bottom/top pair and removes both at the end, so no row's setUp carries
  // into the next.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto bottom = std::make_shared<ui::View>(Rect(0, 0, 200, 200));
    bottom->setTag(1);
    auto top = std::make_shared<ui::View>(Rect(50, 50, 100, 100));
    top->setTag(2);
    ui().window()->addSubview(bottom);
    ui().window()->addSubview(top);
    row.setUp(*top);
    // (100, 100) lies inside bottom (0..200) and inside top (50..150), so top wins unless its
    // setUp makes hit testing skip it.
    auto hit = ui().window()->hitTest({100, 100}, nullptr);
    ASSERT_NE(hit, nullptr);
    // Tag 2 marks top and tag 1 marks bottom.
    EXPECT_EQ(hit->tag(), std::string(row.expected) == "top" ? 2 : 1);
    bottom->removeFromSuperview();
    top->removeFromSuperview();
  }
  // A subview outside its superview's bounds is not hit; a point in the window's empty area
  // hits the window itself.
  auto parent = std::make_shared<ui::View>(Rect(0, 300, 50, 50));
  // parent spans (0, 300)-(50, 350) in the window, so outside sits at x 60..80, y 300..320; (70,
  // 310) falls in it yet beyond parent's 50-point width.
  auto outside = std::make_shared<ui::View>(Rect(60, 0, 20, 20));
  parent->addSubview(outside);
  ui().window()->addSubview(parent);
  EXPECT_EQ(ui().window()->hitTest({70, 310}, nullptr), ui().window());
  // Hit testing follows transforms: a view turned a quarter takes the turned area.
  auto turned = std::make_shared<ui::View>(Rect(200, 400, 100, 20));  // centre (250, 410)
  // Turned about its centre, the 100 x 20 view covers x 240..260 and y 360..460.
  turned->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
  ui().window()->addSubview(turned);
  // (250, 450) lies in the turned area though below the untransformed frame (y 400..420).
  EXPECT_EQ(ui().window()->hitTest({250, 450}, nullptr), turned);
  // (290, 410) lies in the untransformed frame but outside the turned strip, so only the window
  // takes it.
  EXPECT_EQ(ui().window()->hitTest({290, 410}, nullptr), ui().window());
}

TEST_F(Touches, TouchesGoUpTheChainThroughTheOwnerController) {
  // Owner that logs its own touch phases and window-entry hooks into the journal.
  auto owner = std::make_shared<ui::probes::RecordingOwner>(&journal);
  auto container = addRecorder({0, 0, 300, 300}, "container");
  auto root = std::make_shared<ui::View>(Rect(0, 0, 200, 200));  // a controller's root view
  root->setOwner(owner);
  container->addSubview(root);
  auto leaf = addRecorder({10, 10, 50, 50}, "leaf", root);
  // Adding root to the container, already in the window, makes the owner hear it will and did
  // enter; the log is then cleared so the tap's entries stand alone.
  EXPECT_EQ(journal, (Journal{"owner will enter", "owner did enter"}));
  journal.clear();
  // root itself logs nothing: each phase runs leaf, then owner, then container, which places the
  // owner between root and root's superview.
  ui().tap({20, 20});
  EXPECT_EQ(journal,
            (Journal{"leaf began", "owner began", "container began", "leaf ended", "owner ended", "container ended"}));
  EXPECT_EQ(root->nextResponder(), owner.get());
  EXPECT_EQ(owner->nextResponder(), container.get()) << "a controller passes on to its view's superview";
  EXPECT_EQ(owner->ownedView(), root);
  EXPECT_EQ(leaf->nextResponder(), root.get());
  // leaf's origin is (10, 10) inside root, itself at (0, 0) in the container, so the window point
  // (20, 20) is (10, 10) in leaf.
  EXPECT_EQ(leaf->lastLocation, Point(10, 10));
  EXPECT_EQ(leaf->lastTapCount, 1);
  // Without a controller the superview is next.
  root->setOwner({});
  // Without an owner, root's superview is directly next in the chain.
  EXPECT_EQ(root->nextResponder(), container.get());
}

TEST_F(Touches, TapActionRunsBeforeTheViewsTouchesEnded) {
  auto v = addRecorder({0, 0, 200, 200}, "view");
  auto tap = attach<ui::TapGestureRecognizer>(v, "tap");
  // With neither cancelling nor delaying, the view gets its began at once and its ended after the
  // tap action.
  tap->setCancelsTouchesInView(false);
  tap->setDelaysTouchesBegan(false);
  ui().tap({50, 50});
  EXPECT_EQ(journal, (Journal{"view began", "tap ended", "view ended"}));

  // With cancelsTouchesInView on, the view hears cancelled instead of ended.
  journal.clear();
  tap->setCancelsTouchesInView(true);
  ui().tap({50, 50});
  EXPECT_EQ(journal, (Journal{"view began", "tap ended", "view cancelled"}));

  // A drag is no tap: the view sees it all, the action never runs.
  journal.clear();
  // A 70-point move over 0.2 s is no tap; this drag shows up as two moves.
  ui().drag({50, 50}, {50, 120}, 0.2, 2);
  EXPECT_EQ(journal, (Journal{"view began", "view moved", "view moved", "view ended"}));
}

// A button keeps its tap from a single-tap recognizer of a view around it (an overlay's close
// button over a page that turns on a tap): the button acts, the recognizer never sees the touch.
TEST_F(Touches, AButtonKeepsItsTapFromTheSingleTapRecognizersAroundIt) {
  // One button case; expected lists everything logged for a tap on the button.
  struct Row {
    const char* what;
    std::function<void(ui::Button& button)> setUp;
    int tapsRequired;     // of the recognizer on the page
    bool onButtonItself;  // the recognizer is attached to the button
    Journal expected;
  };
  const std::vector<Row> rows = {
      {"a single tap around it", [](ui::Button&) {}, 1, false, {"button"}},
      {"a single tap on the button itself", [](ui::Button&) {}, 1, true, {"tap ended", "button"}},
      {"a disabled button is no target", [](ui::Button& b) { b.setEnabled(false); }, 1, false, {"tap ended"}},
      {"a double tap around it still sees the touch", [](ui::Button&) {}, 2, false, {"button"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    journal.clear();
    auto page = std::make_shared<ui::View>(Rect{0, 0, 300, 300});
    ui().window()->addSubview(page);
    auto button = std::make_shared<ui::Button>(Rect{250, 10, 40, 40});
    page->addSubview(button);
    button->addAction(ui::ControlEventTouchUpInside,
                      [this](ui::Control&, const ui::Event*) { journal.push_back("button"); });
    row.setUp(*button);
    // The recognizer sits either on the button or on the page around it.
    auto tap =
        attach<ui::TapGestureRecognizer>(row.onButtonItself ? std::static_pointer_cast<ui::View>(button) : page, "tap");
    tap->setNumberOfTapsRequired(row.tapsRequired);
    tap->setCancelsTouchesInView(false);
    // (270, 30) lies in the button, which spans x 250..290 and y 10..50 within the page at the
    // window origin.
    ui().tap({270, 30});
    // Half a second lets a recognizer still waiting for a further tap give up before the journal
    // is checked.
    ui().advance(0.5);
    EXPECT_EQ(journal, row.expected);
    if (row.tapsRequired == 2) {
      // Two quick taps on the button: the double tap around it is recognized.
      journal.clear();
      ui().tap({270, 30});
      ui().tap({270, 30});
      ui().advance(0.5);
      // Other entries may come with the recognition, so only its presence is checked.
      EXPECT_NE(std::find(journal.begin(), journal.end(), "tap ended"), journal.end());
    }
    // Beside the button the page's recognizer takes the tap as ever.
    journal.clear();
    // (100, 150) lies on the page, away from the button.
    ui().tap({100, 150});
    // The double-tap recognizer needs a second tap to end.
    if (row.tapsRequired == 2) ui().tap({100, 150});
    ui().advance(0.5);
    // The page is a plain view that logs nothing, so with the recognizer on the button the journal
    // stays empty.
    EXPECT_EQ(journal, row.onButtonItself ? Journal{} : Journal{"tap ended"});
    page->removeFromSuperview();
  }
}

TEST_F(Touches, DisabledOrRefusingRecognizersDoNotSeeTheTouch) {
  // Delegate that turns away every touch offered to its recognizer.
  class Refuse : public ui::GestureRecognizerDelegate {
   public:
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch&) override { return false; }
  };
  auto v = addRecorder({0, 0, 200, 200}, "view");
  auto tap = attach<ui::TapGestureRecognizer>(v, "tap");
  // A disabled recognizer is skipped, and the view's touches pass through unchanged.
  tap->setEnabled(false);
  ui().tap({50, 50});
  EXPECT_EQ(journal, (Journal{"view began", "view ended"}));
  journal.clear();
  tap->setEnabled(true);
  auto refuse = std::make_shared<Refuse>();
  // Enabled but refusing through its delegate gives the same log as disabled.
  tap->setDelegate(refuse);
  ui().tap({50, 50});
  EXPECT_EQ(journal, (Journal{"view began", "view ended"}));
  journal.clear();
  // Once detached the recognizer no longer sees the view's touches; its delegate is cleared so
  // refusal plays no part.
  v->removeGestureRecognizer(tap.get());
  tap->setDelegate({});
  ui().tap({50, 50});
  EXPECT_EQ(journal, (Journal{"view began", "view ended"}));
}

TEST_F(Touches, DelaysTouchesBeganHoldsTheStartUntilTheRecognizerFails) {
  auto v = addRecorder({0, 0, 200, 200}, "view");
  auto tap = attach<ui::TapGestureRecognizer>(v, "tap");
  // With delaysTouchesBegan the view's began is held back while the tap is still possible.
  tap->setDelaysTouchesBegan(true);
  ui().touchDown({50, 50});
  ui().advance(0.05);
  EXPECT_TRUE(journal.empty());
  ui().touchMove({50, 80});  // no longer a tap: the held start is delivered
  EXPECT_EQ(journal, (Journal{"view began", "view moved"}));
  // Lifting the finger closes the touch sequence.
  ui().touchUp({50, 80});
}

TEST_F(Touches, SingleTapWaitsForTheDoubleTapToFail) {
  auto v = addRecorder({0, 0, 200, 200}, "view");
  auto single = attach<ui::TapGestureRecognizer>(v, "single");
  auto twice = attach<ui::TapGestureRecognizer>(v, "double");
  twice->setNumberOfTapsRequired(2);
  // single may only recognize after twice has failed.
  single->requireGestureRecognizerToFail(twice);

  // One tap: the single tap fires once the double tap gave up (0.35 s after the lift); the
  // view's end of touch waits for that (and is a cancel: the tap took the touch).
  ui().tap({50, 50});
  EXPECT_EQ(journal, (Journal{"view began"}));
  ui().advance(0.3);
  EXPECT_EQ(journal, (Journal{"view began"}));
  // 0.3 + 0.1 = 0.4 s is past the 0.35 s wait, so twice has failed and single ends.
  ui().advance(0.1);
  EXPECT_EQ(journal, (Journal{"view began", "single ended", "view cancelled"}));

  // Two taps: only the double tap fires.
  journal.clear();
  // A full second apart keeps the next taps from continuing the count of the first.
  ui().advance(1);
  // The second argument asks for two taps in one place.
  ui().tap({50, 50}, 2);
  ui().advance(1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "double ended"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "single ended"), 0);
  EXPECT_EQ(journal, (Journal{"view began", "view began", "double ended", "view cancelled", "view cancelled"}));
  // Tap counts at each began: 1 from the first round, then 1 and 2 for the two quick taps.
  EXPECT_EQ(v->beganTapCounts, (std::vector<int>{1, 1, 2}));
}

TEST_F(Touches, LongPressReportsBeganChangedEnded) {
  auto v = addRecorder({0, 0, 300, 300}, "view");
  auto press = attach<ui::LongPressGestureRecognizer>(v, "press");
  ui().touchDown({100, 100});
  // After 0.4 s the press is still only possible.
  ui().advance(0.4);
  EXPECT_EQ(journal, (Journal{"view began"}));
  // By 0.6 s the press has begun and taken the touch, so the view hears cancelled.
  ui().advance(0.2);
  EXPECT_EQ(journal, (Journal{"view began", "press began", "view cancelled"}));
  // Once begun, movement no longer fails the press: the move reports changed and the lift ends it.
  ui().touchMove({150, 100});
  ui().touchUp({150, 120});
  EXPECT_EQ(journal, (Journal{"view began", "press began", "view cancelled", "press changed", "press ended"}));
  // The location follows the lift point.
  EXPECT_EQ(press->locationInView(v.get()), Point(150, 120));

  // Moving beyond the allowable movement first fails it; with 0 allowed, any move does.
  struct Row {
    const char* name;
    double allowable;
    Point moveTo;
    bool begins;
  };
  // Moves of 8 and 11 points against 10 allowed, and of 0 and 0.5 points against 0.
  const std::vector<Row> rows = {{"within 10", 10, {108, 100}, true},
                                 {"beyond 10", 10, {111, 100}, false},
                                 {"zero allowed, still", 0, {100, 100}, true},
                                 {"zero allowed, moved", 0, {100.5, 100}, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    journal.clear();
    press->setAllowableMovement(row.allowable);
    ui().touchDown({100, 100});
    // The move comes 0.1 s in, before the press could begin; the next 0.6 s takes it past its
    // start time unless the move already failed it.
    ui().advance(0.1);
    ui().touchMove(row.moveTo);
    ui().advance(0.6);
    ui().touchUp(row.moveTo);
    // On success the press begins once, otherwise never.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "press began"), row.begins ? 1 : 0);
  }
}

// A press that switches its own recognizer off (as a shelf's long press entering delete mode
// does) or takes it off its view: the recognizer lets go of the touch when it ends, starts over
// and recognizes again once back on, and the touched view goes with its last owner.
TEST_F(Touches, ARecognizerSwitchedOffDuringItsTouchStartsOverAndLetsTheViewGo) {
  auto v = addRecorder({0, 0, 300, 300}, "view");
  auto press = attach<ui::LongPressGestureRecognizer>(v, "press");
  // The action keeps only a weak reference, so the recognizer that stores the action is not owned
  // by it.
  std::weak_ptr<ui::LongPressGestureRecognizer> weakPress = press;
  // Switches the press off the moment it begins, while the finger is still down.
  press->addAction([weakPress](ui::GestureRecognizer& g) {
    if (g.state() == GestureState::Began)
      if (auto p = weakPress.lock()) p->setEnabled(false);
  });
  // Holds the point for 0.7 s before lifting.
  ui().longPress({100, 100}, 0.7);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "press began"), 1);
  // Switched off while held, it released the touch and returned to Possible.
  EXPECT_EQ(press->numberOfTouches(), 0u);
  EXPECT_EQ(press->state(), GestureState::Possible);
  press->setEnabled(true);
  journal.clear();
  ui().longPress({100, 100}, 0.7);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "press began"), 1) << "the press no longer recognizes";

  // Taken off its view while held: the same.
  press->setEnabled(true);
  ui().touchDown({100, 100});
  ui().advance(0.7);
  // Removed while the finger is down and past the press's start time.
  v->removeGestureRecognizer(press.get());
  ui().touchUp({100, 100});
  // Lifting still clears the recognizer's touches after its removal.
  EXPECT_EQ(press->numberOfTouches(), 0u);
  v->removeFromSuperview();
  std::weak_ptr<ui::View> weakView = v;
  // Dropping the test's last reference must free the view: neither the ended touch nor the
  // detached recognizer keeps it.
  v.reset();
  EXPECT_TRUE(weakView.expired()) << "an ended touch keeps the view it touched";
}

TEST_F(Touches, PanReportsStatesTranslationAndLocation) {
  auto v = addRecorder({0, 0, 375, 667}, "view");
  auto pan = attach<ui::PanGestureRecognizer>(v, "pan");
  std::vector<Point> translations;
  // translationInView(nullptr) measures in window coordinates, from the touch-down point.
  pan->addAction([&](ui::GestureRecognizer& g) {
    translations.push_back(static_cast<ui::PanGestureRecognizer&>(g).translationInView(nullptr));
  });
  ui().touchDown({100, 100});
  ui().touchMove({105, 100});  // within the 10-point hysteresis
  EXPECT_EQ(journal, (Journal{"view began", "view moved"}));
  ui().advance(0.1);
  // 15 points from the start passes the hysteresis: the pan begins and takes the touch from the
  // view.
  ui().touchMove({115, 100});
  ui().touchMove({160, 110});
  ui().touchUp({170, 110});
  EXPECT_EQ(journal, (Journal{"view began", "view moved", "pan began", "view cancelled", "pan changed", "pan ended"}));
  // Translations run from the touch-down at (100, 100), not from where the pan began: (115, 100),
  // (160, 110) and (170, 110) give the values for began, changed and ended.
  EXPECT_EQ(translations, (std::vector<Point>{{15, 0}, {60, 10}, {70, 10}}));
  EXPECT_EQ(pan->state(), GestureState::Possible) << "reset after the gesture";

  // A cancelled touch cancels the pan.
  journal.clear();
  ui().touchDown({100, 100});
  // A 50-point move begins the pan at once.
  ui().touchMove({150, 100});
  ui().touchCancel();
  EXPECT_EQ(journal, (Journal{"view began", "pan began", "view cancelled", "pan cancelled"}));

  // Translation and location in a turned view follow its axes.
  auto turned = std::make_shared<ui::View>(Rect(100, 100, 100, 100));
  turned->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
  ui().window()->addSubview(turned);
  // pan2 is not attached through attach, so it adds nothing to the journal.
  auto pan2 = std::make_shared<ui::PanGestureRecognizer>();
  Point seen;
  pan2->addAction([&](ui::GestureRecognizer& g) {
    seen = static_cast<ui::PanGestureRecognizer&>(g).translationInView(turned.get());
  });
  turned->addGestureRecognizer(pan2);
  // 40 points straight down, starting at the turned view's centre.
  ui().drag({150, 150}, {150, 190}, 0.2, 4);
  EXPECT_NEAR(seen.x, 40, 1e-9);  // moving down the screen runs along the turned view's x
  EXPECT_NEAR(seen.y, 0, 1e-9);
}

TEST_F(Touches, SwipeRecognizesItsDirections) {
  // One swipe case: the allowed direction mask, the stroke's direction and duration, and the
  // direction expected.
  struct Row {
    const char* name;
    unsigned allowed;
    ui::SwipeDirection stroke;
    double seconds;
    unsigned expected;  // 0: not recognized
  };
  const std::vector<Row> rows = {
      {"left", ui::SwipeDirectionLeft, ui::SwipeDirectionLeft, 0.1, ui::SwipeDirectionLeft},
      {"right", ui::SwipeDirectionRight, ui::SwipeDirectionRight, 0.1, ui::SwipeDirectionRight},
      {"down", ui::SwipeDirectionDown, ui::SwipeDirectionDown, 0.1, ui::SwipeDirectionDown},
      {"left or right, going right", ui::SwipeDirectionLeft | ui::SwipeDirectionRight, ui::SwipeDirectionRight, 0.1,
       ui::SwipeDirectionRight},
      {"wrong direction", ui::SwipeDirectionLeft, ui::SwipeDirectionRight, 0.1, 0},
      {"too slow", ui::SwipeDirectionLeft, ui::SwipeDirectionLeft, 2.0, 0},
  };
  // Directions are bit flags, so allowed can hold several at once, as in the left-or-right row.
  EXPECT_EQ(ui::SwipeDirectionRight, 1u);
  EXPECT_EQ(ui::SwipeDirectionLeft, 2u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto v = addRecorder({0, 0, 375, 667}, "view");
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(row.allowed);
    // Stays 0 when the action never runs.
    unsigned seen = 0;
    swipe->addAction(
        [&](ui::GestureRecognizer& g) { seen = static_cast<ui::SwipeGestureRecognizer&>(g).recognizedDirection(); });
    v->addGestureRecognizer(swipe);
    gfx::Point from{180, 300};
    gfx::Point to = from;
    // The stroke is 100 points from (180, 300) in its direction.
    if (row.stroke == ui::SwipeDirectionLeft) to.x -= 100;
    if (row.stroke == ui::SwipeDirectionRight) to.x += 100;
    if (row.stroke == ui::SwipeDirectionDown) to.y += 100;
    // The "too slow" row spreads the same 100 points over 2 s.
    ui().drag(from, to, row.seconds, 5);
    EXPECT_EQ(seen, row.expected);
    v->removeFromSuperview();
  }
}

TEST_F(Touches, PanAndLongPressExcludeEachOtherUnlessSimultaneousIsAllowed) {
  // Delegate allowing its recognizer to run alongside any other.
  class Together : public ui::GestureRecognizerDelegate {
   public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override {
      return true;
    }
  };
  // Delegate vetoing its recognizer at the moment it would begin.
  class NeverBegin : public ui::GestureRecognizerDelegate {
   public:
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return false; }
  };
  auto v = addRecorder({0, 0, 375, 667}, "view");
  auto pan = attach<ui::PanGestureRecognizer>(v, "pan");
  auto press = attach<ui::LongPressGestureRecognizer>(v, "press");
  // With 100 points allowed, the 30-point move alone does not fail the press; only the pan having
  // begun keeps it out.
  press->setAllowableMovement(100);
  // Pan first: the press may not begin.
  ui().touchDown({100, 100});
  // 30 points passes the pan's hysteresis, so the pan begins before the press's time is up.
  ui().touchMove({130, 100});
  ui().advance(1);
  ui().touchUp({130, 100});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "press began"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "pan began"), 1);

  journal.clear();
  auto together = std::make_shared<Together>();
  // Allowing simultaneity on the press's delegate alone is enough for both to begin.
  press->setDelegate(together);
  ui().touchDown({100, 100});
  ui().touchMove({130, 100});
  ui().advance(1);
  ui().touchUp({130, 100});
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "press began"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "pan began"), 1);

  // A delegate that refuses shouldBegin fails the recognizer.
  journal.clear();
  auto never = std::make_shared<NeverBegin>();
  // The pan's delegate refuses; the press keeps its own delegate, but the 0.2 s drag ends before
  // it could begin.
  pan->setDelegate(never);
  ui().drag({100, 100}, {200, 100}, 0.2, 4);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "pan began"), 0);
  // With no recognizer begun, the view's touch ends normally instead of being cancelled.
  EXPECT_EQ(journal.back(), "view ended");
}

TEST_F(Touches, CancellingAllTouchesEndsGesturesAndViewTouches) {
  auto v = addRecorder({0, 0, 375, 667}, "view");
  attach<ui::PanGestureRecognizer>(v, "pan");
  ui().touchDown({100, 100});
  // One finger down counts as one touch in flight.
  EXPECT_EQ(ui().window()->touchesInFlight(), 1);
  ui().window()->cancelAllTouches();
  EXPECT_EQ(ui().window()->touchesInFlight(), 0);
  // There was no move yet, so the pan never began; only the view hears the cancel.
  EXPECT_EQ(journal, (Journal{"view began", "view cancelled"}));
  // Events for a finger that is not down are ignored; a repeated down is a move.
  ui().touchMove({150, 100});
  ui().touchUp({150, 100});
  // Both events were dropped: the journal still holds its two entries.
  EXPECT_EQ(journal.size(), 2u);
  journal.clear();
  ui().touchDown({100, 100});
  // A second down for the same finger acts as a 30-point move, enough to begin the pan.
  ui().touchDown({130, 100});
  ui().touchUp({140, 100});
  EXPECT_EQ(journal, (Journal{"view began", "pan began", "view cancelled", "pan ended"}));
}

TEST_F(Touches, RemovingTheViewDuringATouchIsSafe) {
  auto v = addRecorder({0, 0, 375, 667}, "view");
  auto tap = attach<ui::TapGestureRecognizer>(v, "tap");
  // The touch begins on v before v is taken out of the tree.
  ui().touchDown({100, 100});
  v->removeFromSuperview();
  v->removeGestureRecognizer(tap.get());
  std::weak_ptr<ui::View> weak = v;
  // With the test's references and the recognizer gone, only the touch in flight still holds the
  // view.
  v.reset();
  tap.reset();
  EXPECT_FALSE(weak.expired()) << "the touch holds its view";
  ui().touchUp({100, 100});
  // The lift delivers view ended and then lets the view go.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(journal, (Journal{"view began", "view ended"}));
}

TEST_F(Touches, TapCountGrowsForQuickTapsInOnePlace) {
  auto v = addRecorder({0, 0, 300, 300}, "view");
  // Three quick taps in one place give a count of 3 on the last one.
  ui().tap({50, 50}, 3);
  EXPECT_EQ(v->lastTapCount, 3);
  // A 0.5 s pause resets the count.
  ui().advance(0.5);
  ui().tap({50, 50});
  EXPECT_EQ(v->lastTapCount, 1);
  ui().tap({50, 50});
  ui().advance(0.1);
  ui().tap({200, 200});  // far away
  // The quick tap far from the previous one starts over at 1.
  EXPECT_EQ(v->lastTapCount, 1);
}

TEST_F(Touches, ControllerCanSendCancelledUpTheChainByHand) {
  // A controller that turns its own touchesMoved into touchesCancelled sent to itself.
  class Cancelling : public ui::probes::RecordingOwner {
   public:
    using RecordingOwner::RecordingOwner;
    // Turns every move into a cancel sent to itself, which then travels up the chain like one
    // delivered by the window.
    void touchesMoved(const ui::TouchSet& t, const ui::Event& e) override { touchesCancelled(t, e); }
  };
  auto container = addRecorder({0, 0, 375, 667}, "container");
  auto owner = std::make_shared<Cancelling>(&journal);
  auto root = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
  root->setOwner(owner);
  container->addSubview(root);
  journal.clear();
  // One drag step gives one move: began, the cancel made from that move, then the lift's ended,
  // each passing owner then container.
  ui().drag({10, 100}, {100, 100}, 0.1, 1);
  EXPECT_EQ(journal, (Journal{"owner began", "container began", "owner cancelled", "container cancelled", "owner ended",
                              "container ended"}));
}

}  // namespace

namespace {

// View that accepts first responder status and collects typed text.
class TextSink : public ui::View {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  void insertText(const std::string& t) override { text += t; }
  void deleteBackward() override {
    // Backspace on empty text does nothing.
    if (!text.empty()) text.pop_back();
  }
  std::string text;
};

class FirstResponder : public ui::testing::UITest {};

TEST_F(FirstResponder, TypedTextGoesToTheFirstResponder) {
  // Typing with no first responder fails and logs this error, which the harness is told to expect
  // beforehand.
  expectErrorLog("no first responder");
  EXPECT_FALSE(ui().type("x"));
  auto a = std::make_shared<TextSink>(), b = std::make_shared<TextSink>();
  ASSERT_TRUE(a->becomeFirstResponder());
  // "\b" is a backspace: "abc" loses its c, then d is added, giving "abd".
  EXPECT_TRUE(ui().type("abc\bd"));
  EXPECT_EQ(a->text, "abd");
  // Only one first responder at a time: b taking over ends a's turn.
  ASSERT_TRUE(b->becomeFirstResponder());
  EXPECT_FALSE(a->isFirstResponder());
  ui().type("z");
  EXPECT_EQ(b->text, "z");
  auto plain = std::make_shared<ui::View>();
  // A plain view declines, leaving b in place.
  EXPECT_FALSE(plain->becomeFirstResponder());
  EXPECT_TRUE(b->isFirstResponder());
}

}  // namespace
