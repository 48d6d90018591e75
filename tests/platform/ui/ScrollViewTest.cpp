// Scroll view: drags, deceleration, bounce, paging, animated offsets, scroll-to-top, and the
// order of the delegate's calls that pull-to-refresh areas depend on.
#include <cmath>

#include "gfx/FontRegistry.h"
#include "ui/ScrollView.h"
#include "ui/StatusBar.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

using gfx::Point;
using gfx::Rect;
using gfx::Size;

namespace {

// Writes each delegate call as a word; scroll events note whether a drag was on.
class Recorder : public ui::ScrollViewDelegate {
 public:
  // Every delegate call in arrival order, one word per call; tests compare it whole or through
  // folded().
  std::vector<std::string> calls;
  // Content y of each scroll event that arrives while isDragging is true; the rubber-band test
  // only checks that such events came.
  std::vector<double> offsetsWhileDragging;
  void scrollViewDidScroll(ui::ScrollView& s) override {
    // Dragging is tested before decelerating, so a scroll during a drag always reads scroll-drag;
    // plain scroll means neither flag was set, as with the programmatic offsets and inset changes
    // the tests make.
    calls.push_back(s.isDragging() ? "scroll-drag" : (s.isDecelerating() ? "scroll-decel" : "scroll"));
    if (s.isDragging()) offsetsWhileDragging.push_back(s.contentOffset().y);
  }
  void scrollViewWillBeginDragging(ui::ScrollView& s) override {
    // The suffix shows whether isDragging is already true when the delegate hears of the start;
    // the expected lists use plain begin-drag, so the flag must be set before this call.
    calls.push_back(s.isDragging() ? "begin-drag" : "begin-drag(not dragging)");
  }
  void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& s, bool d) override {
    // Records the decelerate flag and whether isDragging had already dropped; expected lists read
    // "end-drag decelerate" or "end-drag stop" with no suffix, so the drag is still on during this
    // call.
    calls.push_back(std::string("end-drag ") + (d ? "decelerate" : "stop") + (s.isDragging() ? "" : " (not dragging)"));
  }
  void scrollViewWillBeginDecelerating(ui::ScrollView&) override { calls.push_back("begin-decel"); }
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override {
    // end-decel(still) would mean isDecelerating was still true inside the call; tests expect
    // end-decel, so the flag must be cleared first.
    calls.push_back(s.isDecelerating() ? "end-decel(still)" : "end-decel");
  }
  void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { calls.push_back("end-animation"); }
  void scrollViewDidScrollToTop(ui::ScrollView&) override { calls.push_back("did-top"); }

  // The calls with runs of the same scroll word folded into one.
  std::vector<std::string> folded() const {
    std::vector<std::string> out;
    // A word is kept when out is empty, differs from the last kept word, or does not start with
    // "scroll" (rfind with position 0 is a starts-with test). So five scroll-drag then end-drag
    // give scroll-drag, end-drag, while two end-decel in a row both stay.
    for (auto& c : calls)
      if (out.empty() || out.back() != c || c.rfind("scroll", 0) != 0) out.push_back(c);
    return out;
  }
};

class ScrollViewTest : public ui::testing::UITest {
 protected:
  // Content size and delegate are set before the view joins the window; tests take the fresh
  // view's offset to be 0, e.g. the flick expects 290 after 300 points of finger travel.
  std::shared_ptr<ui::ScrollView> makeScroll(Size content, Rect frame = {0, 0, 375, 667}) {
    auto s = std::make_shared<ui::ScrollView>(frame);
    s->setContentSize(content);
    s->setDelegate(recorder);
    ui().window()->addSubview(s);
    return s;
  }
  // Shared by all scroll views a test makes; a test that sets another delegate, as the inset test
  // does, no longer records here.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ScrollViewTest, FlickDeceleratesWithDelegateCallsInOrder) {
  auto s = makeScroll({375, 5000});
  // 300 points in 0.1 s over 5 steps is 3000 pt/s, fast enough that release starts deceleration.
  ui().drag({187, 600}, {187, 300}, 0.1, 5);
  const double atRelease = s->contentOffset().y;
  EXPECT_TRUE(s->isDecelerating());
  EXPECT_FALSE(s->isDragging());
  // The pan's 10-point start is not a jump: the content followed the finger from there.
  EXPECT_NEAR(atRelease, 290, 1);
  ui().advance(5);
  EXPECT_FALSE(s->isDecelerating());
  EXPECT_GT(s->contentOffset().y, atRelease + 300) << "a flick of 3000 pt/s carries the content on";
  // The flick may run to the end but never past it: with a 5000 content and 667 view the limit is
  // 4333.
  EXPECT_LE(s->contentOffset().y, s->maximumContentOffset().y);
  const std::vector<std::string> expected{"begin-drag",  "scroll-drag",  "end-drag decelerate",
                                          "begin-decel", "scroll-decel", "end-decel"};
  EXPECT_EQ(recorder->folded(), expected);
}

TEST_F(ScrollViewTest, SlowDragStopsWhereReleasedWithoutDeceleration) {
  auto s = makeScroll({375, 5000});
  // 100 points over 2 s is 50 pt/s, so release reports stop; 100 less the 10-point pan start
  // leaves 90.
  ui().drag({187, 600}, {187, 500}, 2.0, 40);
  ui().advance(1);
  EXPECT_NEAR(s->contentOffset().y, 90, 1);
  const std::vector<std::string> expected{"begin-drag", "scroll-drag", "end-drag stop"};
  EXPECT_EQ(recorder->folded(), expected);
}

TEST_F(ScrollViewTest, PullPastTheTopRubberBandsAndBouncesBack) {
  auto s = makeScroll({375, 5000});
  // 210 points down from the top: the pan start takes 10, the other 200 at half speed give −100.
  ui().drag({187, 100}, {187, 310}, 2.0, 40);
  // Beyond the edge the content moves at half the finger's speed.
  EXPECT_NEAR(s->contentOffset().y, -100, 1);
  ASSERT_FALSE(recorder->offsetsWhileDragging.empty());
  ui().advance(3);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);
  // The bounce back is reported as a deceleration, ending with end-decel.
  EXPECT_EQ(recorder->folded().back(), "end-decel");
}

TEST_F(ScrollViewTest, InsetChangedAtEndOfDragBecomesTheRestingPlace) {
  // What a pull-to-refresh header does: on release past the threshold it opens a top inset;
  // the bounce then settles on the inset, not on zero.
  auto s = makeScroll({375, 5000});
  struct Opener : Recorder {
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& s, bool d) override {
      Recorder::scrollViewDidEndDraggingWillDecelerate(s, d);
      // Opens the inset only past −65. Here the drag is 160 points; less the 10-point pan start
      // that is 150, half of it beyond the edge gives −75, which is past −65.
      if (s.contentOffset().y <= -65) s.setContentInset({60, 0, 0, 0});
    }
  };
  auto opener = std::make_shared<Opener>();
  s->setDelegate(opener);
  ui().drag({187, 100}, {187, 260}, 1.0, 20);
  ui().advance(3);
  // The bounce rests at −60, the negated top inset, instead of 0.
  EXPECT_DOUBLE_EQ(s->contentOffset().y, -60);
}

TEST_F(ScrollViewTest, ClosingAnInsetTakesRestingContentBackAnimated) {
  auto s = makeScroll({375, 5000});
  s->setContentInset({60, 0, 0, 0});
  s->setContentOffset({0, -60});
  recorder->calls.clear();
  // Inside the animation block the model offset jumps to 0 at once with a single scroll call,
  // while the layer's presentation still starts from −60; 0.5 s outlasts the 0.3 s animation.
  ui::View::animate(0.3, [&] { s->setContentInset({0, 0, 0, 0}); });
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"scroll"});
  EXPECT_LT(s->layer().presentation().bounds.y(), -1) << "moves in the animation";
  ui().advance(0.5);
  EXPECT_DOUBLE_EQ(s->layer().presentation().bounds.y(), 0);
  // Content inside the range stays where it is.
  s->setContentOffset({0, 300});
  // A 65 bottom inset widens the range; 300 was already inside it, so nothing moves.
  s->setContentInset({0, 0, 65, 0});
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 300);
}

TEST_F(ScrollViewTest, ShrinkingContentClampsARestingOffsetButNotOneUnderTheFinger) {
  auto s = makeScroll({375, 5000});
  s->setContentOffset({0, 4000});
  recorder->calls.clear();
  s->setContentSize({375, 1000});
  // A resting offset is clamped to content height less view height, 1000 − 667 = 333, and reported
  // with one scroll call.
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 1000 - 667);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"scroll"});
  s->setContentSize({375, 300});  // shorter than the view: back to the top
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);
  s->setContentSize({375, 5000});  // growing keeps the offset
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);

  // While a finger drags, the content may shrink under it; the release settles it.
  s->setContentOffset({0, 3000});
  ui().touchDown({180, 400});
  ui().advance(0.05);
  ui().touchMove({180, 380});
  ui().advance(0.05);
  ui().touchMove({180, 360});
  // Two 20-point moves 0.05 s apart must have begun the pan, or the size change below would not be
  // tested under a finger.
  ASSERT_TRUE(s->isDragging());
  const double held = s->contentOffset().y;
  s->setContentSize({375, 800});
  // The held offset lies beyond the new limit 800 − 667 = 133, yet it is kept while the drag
  // lasts.
  EXPECT_DOUBLE_EQ(s->contentOffset().y, held);
  ui().touchUp({180, 360});
  ui().advance(2);
  // After release the content settles on that limit, 133.
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 800 - 667);
}

TEST_F(ScrollViewTest, WithoutBounceContentStopsAtTheEdges) {
  auto s = makeScroll({375, 5000});
  // With bounce off the pull down from the top leaves 0, and the flick from 4000 stops exactly at
  // the limit.
  s->setBounces(false);
  ui().drag({187, 100}, {187, 300}, 1.0, 20);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);
  s->setContentOffset({0, 4000});
  ui().drag({187, 600}, {187, 100}, 0.1, 5);
  ui().advance(5);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, s->maximumContentOffset().y);
}

TEST_F(ScrollViewTest, ShortContentScrollsOnlyWithAlwaysBounceVertical) {
  auto s = makeScroll({375, 300});
  // Content of 300 is shorter than the 667 view, so the drag produces no delegate call at all, not
  // even begin-drag.
  ui().drag({187, 100}, {187, 300}, 1.0, 20);
  EXPECT_TRUE(recorder->calls.empty()) << "nothing to scroll";
  // Now the drag rubber-bands; 3 s brings it back to 0.
  s->setAlwaysBounceVertical(true);
  ui().drag({187, 100}, {187, 300}, 1.0, 20);
  EXPECT_FALSE(recorder->calls.empty());
  ui().advance(3);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, PagingSnapsToTheNextPageOnAFlickAndBackOnASlowDrag) {
  // Three pages side by side, each the view's width of 375.
  auto s = makeScroll({375 * 3, 667});
  s->setPagingEnabled(true);
  struct Row {
    const char* name;
    double distance, seconds;
    int steps;
    double page;
  };
  // 100 points in 0.1 s flicks on; 100 slow points are short of the middle of 375 (187.5) so it
  // snaps back; 250 slow points pass it and move on.
  const std::vector<Row> rows{
      {"quick flick moves one page", 100, 0.1, 5, 1},
      {"slow short drag goes back", 100, 2.0, 40, 0},
      {"slow drag past the middle moves on", 250, 2.0, 40, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    s->setContentOffset({0, 0});
    // Cleared per row so folded().back() speaks only of this row.
    recorder->calls.clear();
    ui().drag({300, 300}, {300 - row.distance, 300}, row.seconds, row.steps);
    ui().advance(1);
    EXPECT_DOUBLE_EQ(s->contentOffset().x, row.page * 375);
    EXPECT_FALSE(s->isDecelerating());
    // Even a slow drag that snaps back ends through end-decel.
    EXPECT_EQ(recorder->folded().back(), "end-decel");
  }
  // Never beyond the last page.
  s->setContentOffset({750, 0});
  ui().drag({300, 300}, {100, 300}, 0.1, 5);
  ui().advance(1);
  EXPECT_DOUBLE_EQ(s->contentOffset().x, 750);
}

TEST_F(ScrollViewTest, ProgrammaticOffsetsCallDidScrollAndAnimatedOnesEndOnce) {
  auto s = makeScroll({375, 5000});
  s->setContentOffset({0, 100});
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"scroll"});
  recorder->calls.clear();
  // The second argument animates; isScrollAnimating is true at once, before any time passes.
  s->setContentOffset({0, 400}, true);
  EXPECT_TRUE(s->isScrollAnimating());
  ui().advance(1);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 400);
  EXPECT_EQ(recorder->folded(), (std::vector<std::string>{"scroll", "end-animation"}));
  // folded() collapses the steps into one scroll, but the raw list holds several scroll calls
  // before end-animation.
  EXPECT_GT(recorder->calls.size(), 3u) << "the animation moves in steps";
}

TEST_F(ScrollViewTest, TouchingDuringDecelerationStopsIt) {
  // Tall content leaves the flick room to keep running after 0.2 s.
  auto s = makeScroll({375, 50000});
  ui().drag({187, 600}, {187, 100}, 0.1, 5);
  ui().advance(0.2);
  ASSERT_TRUE(s->isDecelerating());
  // A slow 20-point drag catches the moving content; afterwards the offset stays within 0.5 points
  // for 2 s, so the flick did not resume.
  ui().drag({187, 300}, {187, 320}, 1.0, 10);
  const double held = s->contentOffset().y;
  ui().advance(2);
  EXPECT_NEAR(s->contentOffset().y, held, 0.5);
}

TEST_F(ScrollViewTest, StatusBarTapScrollsTheOneScrollsToTopViewToItsTop) {
  auto s = makeScroll({375, 5000});
  s->setContentInset({64, 0, 0, 0});
  s->setContentOffset({0, 2000});
  EXPECT_TRUE(ui::ScrollView::handleStatusBarTap());
  ui().advance(1);
  // The top is the negated top inset, −64, not 0.
  EXPECT_DOUBLE_EQ(s->contentOffset().y, -64);
  EXPECT_EQ(recorder->calls.back(), "did-top");

  // Two candidates: neither moves.
  auto other = makeScroll({375, 5000});
  s->setContentOffset({0, 2000});
  // With two views that scroll to top, the tap is refused and neither moves; turning one off lets
  // the other take it.
  EXPECT_FALSE(ui::ScrollView::handleStatusBarTap());
  other->setScrollsToTop(false);
  EXPECT_TRUE(ui::ScrollView::handleStatusBarTap());
}

TEST_F(ScrollViewTest, ATapOnTheShownStatusBarReachesNoViewAndScrollsToTop) {
  auto s = makeScroll({375, 5000});
  int taps = 0;
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([&](ui::GestureRecognizer&) { ++taps; });
  s->addGestureRecognizer(tap);
  s->setContentOffset({0, 2000});
  ui::StatusBar::shared().setHidden(false);
  // y 10 is in the shown status bar, so the tap scrolls to top and the view's tap recognizer never
  // fires.
  ui().tap({100, 10});
  ui().advance(1);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 0);
  EXPECT_EQ(taps, 0);

  // Hidden, the same place is the view's.
  s->setContentOffset({0, 2000});
  ui::StatusBar::shared().setHidden(true);
  // With the bar hidden the same point hits the scroll view: the recognizer counts the tap and the
  // offset stays at 2000.
  ui().tap({100, 10});
  ui().advance(1);
  EXPECT_DOUBLE_EQ(s->contentOffset().y, 2000);
  EXPECT_EQ(taps, 1);
}

}  // namespace
