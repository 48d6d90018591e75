/*
 * Checks the view animation engine through the UI harness, whose advance() moves a virtual clock
 * so that presentation values can be read at exact times. A change made inside an animation block
 * sets the model value at once, while the layer's presentation moves from what is shown towards
 * the end along the chosen curve. Completions and delegate stops arrive on later turns, once each,
 * with finished false when the animation is removed or its view leaves the window. Named
 * begin/commit blocks, transactions, keyframes, groups and delays are driven the same way, mostly
 * on views added to the harness window through addView.
 */
#include <cmath>

#include "base/Clock.h"
#include "base/RunLoop.h"
#include "ui/Animation.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"

using gfx::Point;
using gfx::Rect;

namespace {

class Animations : public ui::testing::UITest {
 protected:
  // Makes a view with the given frame and puts it in the harness window, returning it so the test
  // can read both model and presentation.
  std::shared_ptr<ui::View> addView(const Rect& frame) {
    auto v = std::make_shared<ui::View>(frame);
    ui().window()->addSubview(v);
    return v;
  }
};

TEST_F(Animations, ModelChangesAtOnceAndPresentationMovesWithTheCurve) {
  auto v = addView({0, 0, 100, 100});
  int calls = 0;
  bool finishedFlag = false;
  ui::View::animate(
      1.0, 0, ui::AnimationOptions{ui::AnimationCurve::Linear},
      [&] {
        v->setFrame({200, 0, 100, 100});
        v->setAlpha(0);
      },
      [&](bool finished) {
        ++calls;
        finishedFlag = finished;
      });
  // The model is the end state at once; the screen still shows the start.
  EXPECT_EQ(v->frame(), Rect(200, 0, 100, 100));
  EXPECT_EQ(v->alpha(), 0);
  EXPECT_EQ(v->layer().presentation().frame(), Rect(0, 0, 100, 100));
  EXPECT_EQ(v->layer().presentation().opacity, 1);

  // Linear over 1 s: at 0.25 s the frame's x is 0.25 × 200 = 50 and opacity is 1 − 0.25 = 0.75.
  ui().advance(0.25);
  EXPECT_NEAR(v->layer().presentation().frame().x(), 50, 1e-6);
  EXPECT_NEAR(v->layer().presentation().opacity, 0.75, 1e-6);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(ui::animationsRunning());

  // 0.74 more brings the clock to 0.99 s, just short of the end, so there is no completion yet;
  // the next 0.02 passes 1 s.
  ui().advance(0.74);
  EXPECT_EQ(calls, 0);
  ui().advance(0.02);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(finishedFlag);
  EXPECT_EQ(v->layer().presentation().frame(), Rect(200, 0, 100, 100));
  EXPECT_FALSE(v->layer().hasAnimations());
  EXPECT_FALSE(ui::animationsRunning());
  // More time never calls the completion a second time.
  ui().advance(5);
  EXPECT_EQ(calls, 1);
}

TEST_F(Animations, CurvesPaceTheMiddleDifferently) {
  struct Row {
    const char* name;
    ui::AnimationCurve curve;
    double lo, hi;  // the presented fraction at a quarter of the time
  };
  const std::vector<Row> rows = {
      {"linear", ui::AnimationCurve::Linear, 0.249, 0.251},
      {"ease in", ui::AnimationCurve::EaseIn, 0.05, 0.15},
      {"ease out", ui::AnimationCurve::EaseOut, 0.35, 0.45},
      {"ease in out", ui::AnimationCurve::EaseInOut, 0.1, 0.2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto v = addView({0, 0, 10, 10});
    ui::View::animate(1.0, 0, ui::AnimationOptions{row.curve}, [&] { v->setCenter({105, 5}); });
    ui().advance(0.25);
    // The centre moves from x 5 to 105, so (x − 5) / 100 is the share of the way covered: linear
    // gives 0.25, ease in lags behind it and ease out runs ahead.
    double fraction = (v->layer().presentation().position.x - 5) / 100;
    EXPECT_GT(fraction, row.lo);
    EXPECT_LT(fraction, row.hi);
    // Running past the end and removing the view keeps one row from affecting the next.
    ui().advance(1);
    v->removeFromSuperview();
  }
  // Every curve ends at the end and is symmetric where it should be.
  EXPECT_DOUBLE_EQ(ui::evaluateCurve(ui::AnimationCurve::EaseIn, 1), 1);
  EXPECT_NEAR(ui::evaluateCurve(ui::AnimationCurve::EaseInOut, 0.5), 0.5, 1e-6);
}

TEST_F(Animations, CompletionRunsOnALaterTurnEvenForDurationZero) {
  struct Row {
    const char* name;
    double duration;
    bool changes;
  };
  // Rows are a zero duration, a block that changes nothing and a negative duration; each must
  // still complete once with finished true.
  const std::vector<Row> rows = {{"duration 0", 0, true}, {"nothing animated", 0.3, false}, {"negative", -1, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto v = addView({0, 0, 10, 10});
    int calls = 0;
    bool finishedFlag = false;
    ui::View::animate(
        row.duration,
        [&] {
          if (row.changes) v->setAlpha(0.5);
        },
        [&](bool finished) {
          ++calls;
          finishedFlag = finished;
        });
    EXPECT_EQ(calls, 0) << "never inside the call";
    if (row.changes) {
      // With no time to run, the change shows at once.
      EXPECT_EQ(v->layer().presentation().opacity, 0.5);
    }
    base::RunLoop::main().runUntilIdle();  // the next turn, no time passing
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finishedFlag);
  }
}

TEST_F(Animations, FinishedIsFalseWhenRemovedOrWhenTheViewLeavesTheWindow) {
  struct Row {
    const char* name;
    std::function<void(ui::View&)> interrupt;
  };
  const std::vector<Row> rows = {
      {"remove all", [](ui::View& v) { v.layer().removeAllAnimations(); }},
      {"remove by key", [](ui::View& v) { v.layer().removeAnimation("opacity"); }},
      {"leave the window", [](ui::View& v) { v.removeFromSuperview(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto v = addView({0, 0, 10, 10});
    std::vector<bool> results;
    ui::View::animate(
        1.0, [&] { v->setAlpha(0.2); }, [&](bool finished) { results.push_back(finished); });
    // Interrupted halfway through a 1 s fade; the completion waits for the next advance and then
    // reports false.
    ui().advance(0.5);
    row.interrupt(*v);
    EXPECT_TRUE(results.empty()) << "not synchronously";
    EXPECT_EQ(v->layer().presentation().opacity, 0.2) << "the model shows once removed";
    ui().advance(0.01);
    EXPECT_EQ(results, std::vector<bool>{false});
    ui().advance(2);
    EXPECT_EQ(results, std::vector<bool>{false}) << "exactly once";
  }
}

TEST_F(Animations, ANewAnimationStartsFromWhatIsShown) {
  auto v = addView({0, 0, 10, 10});
  std::vector<std::string> done;
  ui::View::animate(
      1.0, 0, {ui::AnimationCurve::Linear},
      [&] {
        v->setCenter({105, 5});
      },
      [&](bool f) { done.push_back(std::string("first ") + (f ? "finished" : "stopped")); });
  ui().advance(0.5);
  ui::View::animate(
      1.0, 0, {ui::AnimationCurve::Linear},
      [&] {
        v->setCenter({5, 5});
      },
      [&](bool f) { done.push_back(std::string("second ") + (f ? "finished" : "stopped")); });
  // The second animation starts from the shown 55, halfway from 5 to 105, not from the first's end
  // value.
  EXPECT_NEAR(v->layer().presentation().position.x, 55, 1e-6);
  ui().advance(0.5);
  // Halfway through the second: 55 + 0.5 × (5 − 55) = 30. The first still reports finished at its
  // own end time, although the second took over the same property.
  EXPECT_NEAR(v->layer().presentation().position.x, 30, 1e-6);
  EXPECT_EQ(done, std::vector<std::string>{"first finished"});
  ui().advance(0.5);
  EXPECT_EQ(done, (std::vector<std::string>{"first finished", "second finished"}));
  EXPECT_EQ(v->layer().presentation().position, Point(5, 5));
}

TEST_F(Animations, DelayShowsTheStartValueUntilItBegins) {
  auto v = addView({0, 0, 10, 10});
  bool done = false;
  // 0.5 s of fade after 0.5 s of delay.
  ui::View::animate(
      0.5, 0.5, {ui::AnimationCurve::Linear}, [&] { v->setAlpha(0); }, [&](bool) { done = true; });
  ui().advance(0.4);
  // At 0.4 s the delay still holds the start value.
  EXPECT_EQ(v->layer().presentation().opacity, 1);
  ui().advance(0.35);
  // At 0.75 s the fade is 0.25 s into its 0.5 s, so opacity is 0.5.
  EXPECT_NEAR(v->layer().presentation().opacity, 0.5, 1e-6);
  EXPECT_FALSE(done);
  ui().advance(0.3);
  // At 1.05 s both the delay and the duration have passed.
  EXPECT_TRUE(done);
}

TEST_F(Animations, NamedAnimationsTakeTheirTimingAtCommit) {
  auto v = addView({0, 0, 10, 10});
  std::vector<std::string> stops;
  ui::View::beginAnimations("push");
  v->setAlpha(0);  // changed before the duration is set: still timed by the block
  ui::View::setAnimationDuration(0.3);
  ui::View::setAnimationCurve(ui::AnimationCurve::Linear);
  ui::View::setAnimationDidStop(
      [&](const std::string& name, bool finished) { stops.push_back(name + (finished ? " yes" : " no")); });
  ui::View::commitAnimations();
  ui().advance(0.15);
  // Halfway through 0.3 s on the linear curve: opacity 0.5.
  EXPECT_NEAR(v->layer().presentation().opacity, 0.5, 1e-6);
  ui().advance(0.2);
  // The stop callback gets the block's name with finished true, once.
  EXPECT_EQ(stops, std::vector<std::string>{"push yes"});
}

TEST_F(Animations, PerformWithoutAnimationAndDisabledAnimationsChangeAtOnce) {
  auto v = addView({0, 0, 10, 10});
  // performWithoutAnimation inside a block and animate while animations are disabled both leave
  // the presentation at the new value at once.
  ui::View::animate(1.0, [&] { ui::View::performWithoutAnimation([&] { v->setAlpha(0.3); }); });
  EXPECT_EQ(v->layer().presentation().opacity, 0.3);
  ui::View::setAnimationsEnabled(false);
  ui::View::animate(1.0, [&] { v->setAlpha(0.6); });
  EXPECT_EQ(v->layer().presentation().opacity, 0.6);
  // Animations are turned back on before the test ends.
  ui::View::setAnimationsEnabled(true);
}

TEST_F(Animations, KeyframeGroupKeptAfterCompletionHoldsItsEndValues) {
  auto v = addView({0, 0, 100, 100});
  ui::KeyframeAnimation fade("opacity", {1.0, 0.0}, {0, 1});
  fade.removedOnCompletion = false;
  ui::KeyframeAnimation shrink("transform", {gfx::Transform3D::identity(), gfx::Transform3D::scale(0.1, 0.1, 1)},
                               {0, 1});
  ui::AnimationGroup group;
  // The group runs both animations over its 0.2 s; Forwards fill with removedOnCompletion false
  // keeps it on the layer after the end.
  group.animations = {fade.clone(), shrink.clone()};
  group.duration = 0.2;
  group.fillMode = ui::FillMode::Forwards;
  group.removedOnCompletion = false;
  v->layer().addAnimation(group, "popup");

  ui().advance(0.1);
  // At 0.1 s, half of 0.2 s: opacity 0.5 and scale 1 + 0.5 × (0.1 − 1) = 0.55.
  EXPECT_NEAR(v->layer().presentation().opacity, 0.5, 1e-6);
  EXPECT_NEAR(v->layer().presentation().transform.affine().a, 0.55, 1e-6);
  ui().advance(1);
  // Kept: the presentation stays at the end values, the model never changed.
  EXPECT_EQ(v->layer().animationKeys(), std::vector<std::string>{"popup"});
  EXPECT_NEAR(v->layer().presentation().opacity, 0, 1e-9);
  EXPECT_NEAR(v->layer().presentation().transform.affine().a, 0.1, 1e-9);
  EXPECT_EQ(v->alpha(), 1);
  EXPECT_TRUE(v->transform().isIdentity());
  EXPECT_FALSE(ui::animationsRunning());
  // Removing it by key shows the model again.
  v->layer().removeAnimation("popup");
  EXPECT_EQ(v->layer().presentation().opacity, 1);
}

TEST_F(Animations, KeyframesFollowTheirKeyTimes) {
  auto v = addView({0, 0, 100, 100});
  // Values 0, 0.7 and 1 at key times 0, 0.1 and 1 of the duration.
  ui::KeyframeAnimation a("opacity", {0.0, 0.7, 1.0}, {0, 0.1, 1});
  a.duration = 1.0;
  v->layer().addAnimation(a, "alpha");
  struct Row {
    double at, expected;
  };
  double now = 0;
  // At 0.05 s, halfway through the first segment: 0.35. At 0.55 s, (0.55 − 0.1) / 0.9 = 0.5 into
  // the second: 0.7 + 0.5 × 0.3 = 0.85.
  for (Row row : std::vector<Row>{{0.05, 0.35}, {0.1, 0.7}, {0.55, 0.85}}) {
    SCOPED_TRACE(row.at);
    ui().advance(row.at - now);
    now = row.at;
    EXPECT_NEAR(v->layer().presentation().opacity, row.expected, 1e-6);
  }
  ui().advance(1);
  EXPECT_TRUE(v->layer().animationKeys().empty()) << "removed on completion by default";
  EXPECT_EQ(v->layer().presentation().opacity, 1);
}

// Records, in order, the start and stop calls a layer animation makes on its delegate.
class StopRecorder : public ui::AnimationDelegate {
 public:
  void animationDidStart(ui::Animation&) override { events.push_back("start"); }
  void animationDidStopFinished(ui::Animation&, bool finished) override {
    events.push_back(finished ? "stop finished" : "stop removed");
  }
  std::vector<std::string> events;
};

TEST_F(Animations, LayerAnimationDelegateHearsStartAndStopOnce) {
  auto v = addView({0, 0, 100, 100});
  auto recorder = std::make_shared<StopRecorder>();
  ui::BasicAnimation spin("transform.rotation.y", 0.0, M_PI / 2);
  spin.duration = 0.4;
  spin.delegate = recorder;
  v->layer().addAnimation(spin, "spin");
  // Start is not reported inside addAnimation.
  EXPECT_TRUE(recorder->events.empty());
  ui().advance(0.5);
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "stop finished"}));

  // Replacing by key stops the old one as removed.
  v->layer().addAnimation(spin, "spin");
  v->layer().addAnimation(spin, "spin");
  ui().advance(0.5);
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"start", "stop finished", "start", "stop removed", "start", "stop finished"}));
}

TEST_F(Animations, TransactionAnimatesLayerChangesAndCompletesOnce) {
  auto v = addView({0, 0, 20, 40});
  int done = 0;
  ui::Transaction::begin();
  ui::Transaction::setAnimationDuration(0.18);
  ui::Transaction::setCompletion([&] { ++done; });
  v->layer().setAffineTransform(gfx::AffineTransform::rotation(M_PI));
  ui::Transaction::commit();
  // The model takes the new transform at commit.
  EXPECT_TRUE(v->transform().nearlyEquals(gfx::AffineTransform::rotation(M_PI)));
  ui().advance(0.09);
  // Halfway through a half turn: a quarter turn.
  EXPECT_TRUE(
      v->layer().presentation().transform.affine().nearlyEquals(gfx::AffineTransform::rotation(M_PI / 2), 1e-6));
  ui().advance(0.1);
  // By 0.19 s the completion has run once for the whole transaction.
  EXPECT_EQ(done, 1);
  // Outside a transaction or block a change does not animate.
  v->layer().setAffineTransform(gfx::AffineTransform());
  EXPECT_TRUE(v->layer().presentation().transform.isIdentity());
}

TEST_F(Animations, DestroyedViewStillCompletesItsAnimationOnce) {
  std::vector<bool> results;
  {
    auto v = std::make_shared<ui::View>(Rect(0, 0, 10, 10));  // never in a window
    ui::View::animate(
        1.0, [&] { v->setAlpha(0); }, [&](bool f) { results.push_back(f); });
  }
  ui().advance(2);
  // A view gone before its animation ends still calls the completion once, with finished false.
  EXPECT_EQ(results, std::vector<bool>{false});
}

// A view whose constructor sets its frame and alpha, as views built by a data source do.
class BuiltInPlace : public ui::View {
 public:
  BuiltInPlace() {
    setFrame(Rect(5, 5, 20, 20));
    setAlpha(0.5);
  }
};

TEST_F(Animations, AViewBuiltInsideABlockTakesItsValuesAndTheBlockStillCompletes) {
  auto host = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
  ui().window()->addSubview(host);
  int done = 0;
  std::shared_ptr<BuiltInPlace> built;
  ui::View::animate(
      0.5,
      [&] {
        host->setAlpha(0.2);
        built = std::make_shared<BuiltInPlace>();
        host->addSubview(built);
      },
      [&](bool) { ++done; });
  // A view made inside the block shows its constructor's width and opacity at once instead of
  // animating towards them, and the block's completion still runs once.
  EXPECT_EQ(built->layer().presentation().bounds.size.width, 20);
  EXPECT_EQ(built->layer().presentation().opacity, 0.5);
  ui().advance(1.0);
  EXPECT_EQ(done, 1);
}

}  // namespace
