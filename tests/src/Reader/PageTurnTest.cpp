// The turn modes over a real page ring and a stand-in for the reading screen, without a window
// or a book: what each mode does with the ring when the reader moves on.
#include <gtest/gtest.h>

#include <base/testing/TestEnvironment.h>

#include <memory>
#include <vector>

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
    strip_ = std::make_shared<ui::View>(gfx::Rect(0, -44, kPageW, 44));
    view_->addSubview(strip_);
  }
  std::shared_ptr<ui::View> view() override { return view_; }
  ui::View* pagesBelow() override { return strip_.get(); }
  void adoptChild(const std::shared_ptr<ui::ViewController>& child) override { children.push_back(child); }
  PageRing& ring() override { return ring_; }
  bool menuOpen() const override { return false; }
  bool readerBusy() const override { return false; }
  bool atBookStart() const override { return atStart; }
  bool atBookEnd() const override { return atEnd; }
  std::string time() const override { return "12:00"; }
  void userMoved() override {}
  void prepareNeighbour(bool forward) override {
    asked.push_back(forward);
    auto page = makePage();
    turn->placeNeighbour(page, forward, false);
    ring_.set(PageRing::incomingSlot(forward), page);
  }
  void rebuild() override {}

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

 private:
  std::shared_ptr<ui::View> view_;
  std::shared_ptr<ui::View> strip_;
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

}  // namespace page_turn_test
