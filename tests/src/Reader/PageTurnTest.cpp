// The turn modes over a real page ring and a stand-in for the reading screen, without a window
// or a book: what each mode does with the ring when the reader moves on, and what the slide's
// drags and pulls do.
#include <gtest/gtest.h>

#include <base/testing/TestEnvironment.h>

#include <memory>
#include <string>
#include <vector>

#include "Reader/DrawAddMarkView.h"
#include "Reader/JWBookMarkView.h"
#include "Reader/PageRing.h"
#include "Reader/PageTurn.h"
#include "Reader/ScrollTextView.h"
#include "Reader/XRPageModel.h"
#include "Reader/XRReadingView.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "ui/ViewController.h"

namespace page_turn_test {

constexpr double kPageW = 375, kPageH = 667;

// The screen as a turn sees it. A neighbour it is asked for is a new page, placed by the turn
// and taken into the ring, as the screen does once the reader has moved.
class StubHost : public PageTurn::Host {
 public:
  StubHost() {
    view_ = std::make_shared<ui::View>(gfx::Rect(0, 0, kPageW, kPageH));
    strip_ = DrawAddMarkView::create(gfx::Rect(0, -44, kPageW, 44));
    view_->addSubview(strip_);
    ribbon_ = std::make_shared<ui::View>(gfx::Rect(kPageW - 64, 0, 32, 43));
    ribbon_->setAlpha(0);
  }
  std::shared_ptr<ui::View> view() override { return view_; }
  ui::View* pagesBelow() override { return strip_.get(); }
  void adoptChild(const std::shared_ptr<ui::ViewController>& child) override { children.push_back(child); }
  PageRing& ring() override { return ring_; }
  bool menuOpen() const override { return false; }
  void toggleMenu() override {}
  int64_t sidePanelMode() const override { return JWBookMarkViewHidden; }
  gfx::Rect menuButtonFrame(bool) const override { return gfx::Rect(); }
  void toast(const std::string& message) override { toasts.push_back(message); }
  bool readerOpen() const override { return true; }
  bool readerBusy() const override { return false; }
  bool atBookStart() const override { return atStart; }
  bool atBookEnd() const override { return atEnd; }
  bool nextChapterWaits() const override { return false; }
  std::string time() const override { return "12:00"; }
  void userMoved() override { ++moves; }
  void prepareNeighbour(bool forward) override {
    asked.push_back(forward);
    auto page = makePage();
    turn->placeNeighbour(page, forward, false);
    ring_.set(PageRing::incomingSlot(forward), page);
  }
  void rebuild() override {}
  std::shared_ptr<DrawAddMarkView> pullStrip() override { return strip_; }
  std::shared_ptr<ui::View> markRibbon() override { return ribbon_; }
  void showMarkRibbon(bool shown) override {
    auto ribbon = ribbon_;
    ui::View::animate(0.3, [ribbon, shown] { ribbon->setAlpha(shown ? 1 : 0); });
  }
  void addMark() override { ++marksAdded; }
  void removeMark(int64_t index) override { marksRemoved.push_back(index); }

  static std::shared_ptr<XRReadingView> makePage() { return XRReadingView::create(gfx::Rect(0, 0, kPageW, kPageH)); }
  // The three pages of a full rebuild, placed by the turn.
  void fillRing() {
    for (auto slot : {PageRing::kBefore, PageRing::kShown, PageRing::kAfter}) {
      ring_.set(slot, makePage());
      turn->placePage(ring_.at(slot), slot);
    }
    turn->placeRing();
  }

  PageTurn* turn = nullptr;
  bool atStart = false;
  bool atEnd = false;
  std::vector<bool> asked;
  std::vector<std::shared_ptr<ui::ViewController>> children;
  std::vector<std::string> toasts;
  int moves = 0;
  int marksAdded = 0;
  std::vector<int64_t> marksRemoved;

 private:
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<DrawAddMarkView> strip_;
  std::shared_ptr<ui::View> ribbon_;
  PageRing ring_;
};

class Turns : public base::testing::TestEnvironment {
 protected:
  std::unique_ptr<PageTurn> start(XRTurnPageAnimation mode) {
    auto turn = PageTurn::forMode(mode, host);
    host.turn = turn.get();
    turn->install();
    host.fillRing();
    return turn;
  }
  // A finger down at `from` through `moves`, up at the last; true when a move was refused.
  bool stroke(PageTurn& turn, gfx::Point from, const std::vector<gfx::Point>& moves) {
    bool refused = false;
    turn.touchBegan(from);
    for (const auto& p : moves) refused = turn.touchMoved(p) || refused;
    turn.touchEnded(moves.empty() ? from : moves.back());
    runFor(0.5);
    return refused;
  }
  StubHost host;
};

TEST_F(Turns, ACurlRefusesABackwardNeighbourAtTheBooksStartOnly) {
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "at the start" : "past the start");
    host = StubHost();
    auto turn = start(XRTurnPageAnimationCurl);
    ASSERT_TRUE(turn->pageModel());
    ASSERT_EQ(host.children.size(), 1u) << "the curl controller is the screen's child";
    const auto shown = host.ring().current();
    const auto before = host.ring().prev();
    // A backward curl completed: the reader answers a page before the one now shown.
    host.atStart = atStart;
    auto offered = StubHost::makePage();
    turn->placeNeighbour(offered, false, false);
    const auto model = turn->pageModel();
    const auto slot0 = model->pageVCWithType(0);
    EXPECT_EQ(slot0 ? slot0->contentView() : nullptr, atStart ? nullptr : offered);
    // Either way the model moved back one page, and the ring follows its shown and next slots.
    EXPECT_EQ(host.ring().current(), before);
    EXPECT_EQ(host.ring().next(), shown);
  }
}

TEST_F(Turns, TheScrollTurnShiftsByOnePageNearEitherEnd) {
  struct Case {
    const char* what;
    double offset;
    bool shifts;
    bool forward;
  };
  const Case cases[] = {
      {"just inside the bottom margin", 2 * kPageH - ScrollTurn::kShiftMargin, true, true},
      {"at the bottom", 2 * kPageH, true, true},
      {"just inside the top margin", ScrollTurn::kShiftMargin, true, false},
      {"at the top", 0, true, false},
      {"short of the bottom margin", 2 * kPageH - ScrollTurn::kShiftMargin - 1, false, true},
      {"short of the top margin", ScrollTurn::kShiftMargin + 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host = StubHost();
    auto turn = start(XRTurnPageAnimationScroll);
    auto scroll = turn->scrollTextView();
    ASSERT_TRUE(scroll);
    ASSERT_EQ(scroll->contentOffset().y, kPageH);
    const auto prev = host.ring().prev(), shown = host.ring().current(), next = host.ring().next();
    scroll->setContentOffset(gfx::Point(0, c.offset));
    if (!c.shifts) {
      EXPECT_TRUE(host.asked.empty());
      EXPECT_EQ(host.ring().current(), shown);
      EXPECT_EQ(scroll->contentOffset().y, c.offset);
      continue;
    }
    ASSERT_EQ(host.asked, std::vector<bool>{c.forward}) << "one neighbour, in the direction scrolled";
    // One page on: the page that came into view is shown, the page shown is beside it, the
    // page beyond left the scroll view, and the offset went back by one page height.
    EXPECT_EQ(host.ring().current(), c.forward ? next : prev);
    EXPECT_EQ(c.forward ? host.ring().prev() : host.ring().next(), shown);
    EXPECT_FALSE((c.forward ? prev : next)->superview());
    EXPECT_EQ(host.ring().current()->frame().y(), kPageH);
    EXPECT_EQ((c.forward ? host.ring().prev() : host.ring().next())->frame().y(), c.forward ? 0 : 2 * kPageH);
    EXPECT_EQ(scroll->contentOffset().y, c.offset + (c.forward ? -kPageH : kPageH));
  }
}

TEST_F(Turns, TheScrollTurnClosesTheEndItReachesAtTheBooksLastPage) {
  auto turn = start(XRTurnPageAnimationScroll);
  auto scroll = turn->scrollTextView();
  // Moving onto the last page the reader still answers a page after it (the same page again).
  host.atEnd = true;
  const auto next = host.ring().next();
  scroll->setContentOffset(gfx::Point(0, 2 * kPageH));
  EXPECT_EQ(host.ring().current(), next);
  EXPECT_FALSE(host.ring().next()) << "nothing lies below the last page";
  EXPECT_EQ(scroll->contentInset().bottom, -kPageH);
}

TEST_F(Turns, TheSlideAndAnUninstalledModePlaceThePagesInTheScreensViewBelowTheStrip) {
  for (const auto mode : {XRTurnPageAnimationSlide, XRTurnPageAnimationCurl, XRTurnPageAnimationScroll}) {
    SCOPED_TRACE(static_cast<int>(mode));
    host = StubHost();
    auto turn = PageTurn::forMode(mode, host);
    host.turn = turn.get();
    auto page = StubHost::makePage();
    turn->placeNeighbour(page, true, false);
    ASSERT_EQ(page->superview().get(), host.view().get());
    const auto& subviews = host.view()->subviews();
    EXPECT_EQ(subviews.back().get(), host.pagesBelow());
  }
}

TEST_F(Turns, TheSlidesDragTurnsFromASixthOfTheWidthAndNotAtTheBooksEnd) {
  struct Case {
    const char* what;
    double dx;
    bool atEnd;
    bool turns;
  };
  // A sixth of 375 points is 62.5.
  const Case cases[] = {
      {"forward past a sixth", -63, false, true},       {"forward short of a sixth", -62, false, false},
      {"back past a sixth", 63, false, true},           {"back short of a sixth", 62, false, false},
      {"forward at the book's end", -100, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host = StubHost();
    auto turn = start(XRTurnPageAnimationSlide);
    host.atEnd = c.atEnd;
    const bool forward = c.dx < 0;
    const auto shown = host.ring().current(), incoming = host.ring().incoming(forward);
    const gfx::Point down(200, 300);
    const bool refused = stroke(*turn, down, {{down.x + c.dx, 300}});
    EXPECT_EQ(refused, c.atEnd);
    EXPECT_EQ(host.toasts, c.atEnd ? std::vector<std::string>{PageTurn::kLastPageToast} : std::vector<std::string>{});
    EXPECT_FALSE(turn->turnPageAnimationView());
    EXPECT_FALSE(turn->haveMove()) << "a tap after the drag turns again";
    const gfx::Rect screen(0, 0, kPageW, kPageH);
    if (c.turns) {
      EXPECT_EQ(host.ring().current(), incoming);
      EXPECT_EQ(host.ring().far(forward), shown);
      EXPECT_EQ(incoming->frame(), screen);
      EXPECT_EQ(shown->frame(), gfx::Rect(forward ? -kPageW : kPageW, 0, kPageW, kPageH));
      EXPECT_EQ(host.asked, std::vector<bool>{forward});
      EXPECT_EQ(host.moves, 1);
      continue;
    }
    EXPECT_EQ(host.ring().current(), shown);
    EXPECT_EQ(shown->frame(), screen);
    // Slid back beside the page shown, or never moved at the book's end.
    EXPECT_EQ(incoming->frame(), c.atEnd ? screen : gfx::Rect(forward ? kPageW : -kPageW, 0, kPageW, kPageH));
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(host.moves, 0);
  }
}

TEST_F(Turns, TheSlidesPullFlipsThePagesMarkFromTheThresholdOn) {
  struct Case {
    const char* what;
    double dy;
    bool marked;
  };
  const Case cases[] = {
      {"short of the threshold, unmarked", BookmarkPull::kThreshold - 1, false},
      {"at the threshold, unmarked", BookmarkPull::kThreshold, false},
      {"short of the threshold, marked", BookmarkPull::kThreshold - 1, true},
      {"past the threshold, marked", BookmarkPull::kThreshold + 20, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host = StubHost();
    auto turn = start(XRTurnPageAnimationSlide);
    const auto page = host.ring().current();
    page->setIsHaveMark(c.marked);
    page->setMarkIndex(7);
    host.markRibbon()->setAlpha(c.marked ? 1 : 0);
    const bool flips = c.dy >= BookmarkPull::kThreshold;
    const gfx::Point down(160, 100);
    turn->touchBegan(down);
    turn->touchMoved(gfx::Point(161, 110));
    turn->touchMoved(gfx::Point(160, down.y + c.dy));
    runFor(0.4);
    // Mid-pull the page follows at half speed; the strip and the ribbon preview the release.
    EXPECT_EQ(page->frame().y(), c.dy / 2);
    EXPECT_EQ(c.marked ? host.pullStrip()->isDeleteMark() : host.pullStrip()->isAddMark(), flips);
    EXPECT_EQ(host.markRibbon()->alpha(), c.marked != flips ? 1 : 0);
    turn->touchEnded(gfx::Point(160, down.y + c.dy));
    runFor(0.5);
    EXPECT_EQ(page->isHaveMark(), c.marked != flips);
    EXPECT_EQ(host.marksAdded, flips && !c.marked ? 1 : 0);
    EXPECT_EQ(host.marksRemoved, flips && c.marked ? std::vector<int64_t>{7} : std::vector<int64_t>{});
    EXPECT_EQ(host.markRibbon()->alpha(), c.marked != flips ? 1 : 0);
    EXPECT_EQ(page->frame(), gfx::Rect(0, 0, kPageW, kPageH));
    EXPECT_EQ(host.pullStrip()->frame(), gfx::Rect(0, -44, kPageW, 44));
    EXPECT_EQ(host.ring().current(), page) << "a pull turns nothing";
  }
}

// A touch the window cancels (it went to the background with the finger down) is never completed
// as a release would be: a drag past a sixth slides back, a pull past the threshold leaves the mark
// as it was; and nothing of it stays, so the next drag (the other way) turns at once.
TEST_F(Turns, ATouchTheWindowCancelsUndoesWhatItBeganAndLeavesNoDragBehind) {
  struct Case {
    const char* what;
    gfx::Point by;  // from where the finger went down
  };
  const Case cases[] = {
      {"a drag forward past a sixth", {-100, 0}},
      {"a drag back past a sixth", {100, 0}},
      {"a pull past the threshold", {0, BookmarkPull::kThreshold + 20}},
  };
  const gfx::Rect screen(0, 0, kPageW, kPageH);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host = StubHost();
    auto turn = start(XRTurnPageAnimationSlide);
    const auto page = host.ring().current(), before = host.ring().prev(), after = host.ring().next();
    const gfx::Point down(200, 300);
    turn->touchBegan(down);
    turn->touchMoved(down + gfx::Point(c.by.x / 10, c.by.y / 10 + 1));
    turn->touchMoved(down + c.by);
    runFor(0.4);
    ASSERT_NE(page->frame(), screen) << "the page follows the finger";
    turn->touchCancelled();
    runFor(0.5);
    EXPECT_EQ(host.ring().current(), page);
    EXPECT_EQ(page->frame(), screen);
    // The page dragged in went back beside the page shown.
    if (c.by.x != 0) {
      const auto dragged = c.by.x < 0 ? after : before;
      EXPECT_EQ(dragged->frame(), gfx::Rect(c.by.x < 0 ? kPageW : -kPageW, 0, kPageW, kPageH));
    }
    EXPECT_EQ(host.pullStrip()->frame(), gfx::Rect(0, -44, kPageW, 44));
    EXPECT_FALSE(page->isHaveMark());
    EXPECT_EQ(host.marksAdded, 0);
    EXPECT_EQ(host.moves, 0);
    EXPECT_FALSE(turn->haveMove());
    EXPECT_FALSE(turn->turnPageAnimationView());

    stroke(*turn, down, {{down.x + 100, down.y}});
    EXPECT_EQ(host.ring().current(), before) << "the next drag back turns";
    EXPECT_EQ(host.moves, 1);
  }
}

}  // namespace page_turn_test
