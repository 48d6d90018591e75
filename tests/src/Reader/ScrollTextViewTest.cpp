// The vertical-scroll turn mode driven headless on a 320 x 568 screen: the ring stacked in
// the scroll view, the shifts near either end of the content and their exact thresholds,
// the closed ends on the first and last page, a next page still being fetched, the menu, the
// rebuild after a jump, the background round trip; and the container view on its own.
#include <algorithm>
#include <cstdio>

#include <base/Notifications.h>
#include <base/TextCodec.h>
#include <gtest/gtest.h>

#include "ReadCore/Config/JWReadTheme.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Config/ReadThemeManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/JWMainBackView.h"
#include "Reader/ScrollTextView.h"
#include "Reader/XRReadingView.h"
#include "Utilites/UIColorEx.h"
#include "src/Reader/ReaderTestSupport.h"

namespace {

using namespace readertest;

constexpr double kW = 320, kH = 568;

class VerticalMode : public ReaderTest {
 protected:
  VerticalMode() { screenSize_ = {kW, kH}; }
  void SetUp() override {
    ReaderTest::SetUp();
    ReadConfigManager::sharManager().setTurnPageAnimation(static_cast<XRTurnPageAnimation>(0));
  }

  ScrollTextView& container() { return *reader->scrollTextView(); }
  ui::ScrollView& scroller() { return *reader->scrollTextView()->scrollView(); }
  // Moves the content as a drag to that offset would, and lets any fetch it starts end.
  void scrollTo(double y) {
    scroller().setContentOffset({0, y});
    settle();
  }
  double offset() { return scroller().contentOffset().y; }
  gfx::EdgeInsets insets() { return scroller().contentInset(); }
  // The pages in the scroll view, top to bottom.
  std::vector<XRReadingView*> stacked() {
    std::vector<XRReadingView*> pages;
    for (const auto& sub : scroller().subviews()) pages.push_back(dynamic_cast<XRReadingView*>(sub.get()));
    std::sort(pages.begin(), pages.end(),
              [](XRReadingView* a, XRReadingView* b) { return a && b && a->frame().y() < b->frame().y(); });
    return pages;
  }
  // The ring's fields are the scroll view's pages, in their slots.
  void expectRingInSlots() {
    std::vector<XRReadingView*> expected;
    const std::pair<XRReadingView*, double> ring[] = {
        {reader->ring().prev().get(), 0}, {reader->ring().current().get(), kH}, {reader->ring().next().get(), 2 * kH}};
    for (const auto& [page, y] : ring) {
      if (!page) continue;
      expected.push_back(page);
      EXPECT_EQ(page->frame(), gfx::Rect(0, y, kW, kH));
    }
    EXPECT_EQ(stacked(), expected);
  }
  std::string percentText() { return container().readingInfoView()->percentLabel()->text(); }
  static std::string formatted(float percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", static_cast<double>(percent));
    return text;
  }
};

TEST_F(VerticalMode, OpensWithTheRingStackedInAScrollViewClosedAboveTheFirstPage) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  ASSERT_TRUE(reader->scrollTextView());
  auto root = reader->view();
  ASSERT_EQ(root->bounds(), gfx::Rect(0, 0, kW, kH));
  EXPECT_EQ(container().frame(), root->bounds());
  // Below the pull-down bookmark strip, above the screen's background.
  const auto& subs = root->subviews();
  auto at = [&](const ui::View* v) {
    return std::find_if(subs.begin(), subs.end(), [&](const auto& s) { return s.get() == v; }) - subs.begin();
  };
  const auto index = at(reader->scrollTextView().get());
  EXPECT_GT(index, at(reader->bgView().get()));
  ASSERT_LT(index + 1, static_cast<long>(subs.size()));
  EXPECT_TRUE(dynamic_cast<DrawAddMarkView*>(subs[static_cast<size_t>(index) + 1].get()));
  root->layoutIfNeeded();
  EXPECT_EQ(scroller().frame(), gfx::Rect(0, 0, kW, kH - 22));
  EXPECT_EQ(container().readingInfoView()->frame(), gfx::Rect(0, kH - 22, kW, 22));
  EXPECT_EQ(scroller().contentSize(), gfx::Size(kW, 3 * kH));
  EXPECT_EQ(offset(), kH);
  EXPECT_FALSE(reader->ring().prev());
  ASSERT_TRUE(reader->ring().current());
  ASSERT_TRUE(reader->ring().next());
  expectRingInSlots();
  EXPECT_EQ(insets(), gfx::EdgeInsets(-kH, 0, 0, 0));
  // No page view is left directly in the controller's view.
  for (const auto& sub : root->subviews()) EXPECT_FALSE(dynamic_cast<XRReadingView*>(sub.get()));
  // One status line for all pages: the pages hide their own.
  EXPECT_TRUE(reader->ring().current()->readingInfoView()->isHidden());
  EXPECT_EQ(percentText(), formatted(reader->ring().current()->percent()));
  reader->updateTimer();
  EXPECT_EQ(container().readingInfoView()->timeLabel()->text(), reader->curTimeString());
  ui().screenshot("reader-vertical-first-page");

  // The first page cannot be pulled past its top: the content returns to it, the ring stays.
  auto current = reader->ring().current();
  ui().drag({160, 150}, {160, 500}, 0.3);
  settle();
  runFor(1.0);
  EXPECT_NEAR(offset(), kH, 0.5);
  EXPECT_EQ(reader->ring().current(), current);
  EXPECT_FALSE(reader->ring().prev());
}

TEST_F(VerticalMode, ShiftsOnePageAtTenPointsFromEitherEndAndNotBefore) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  auto first = reader->ring().current();
  auto second = reader->ring().next();

  scrollTo(2 * kH - 10.5);  // 1125.5
  EXPECT_EQ(offset(), 1125.5);
  EXPECT_EQ(reader->ring().current(), first);

  scrollTo(2 * kH - 10);  // 1126: forward
  EXPECT_EQ(offset(), 558);
  EXPECT_EQ(reader->ring().prev(), first);
  EXPECT_EQ(reader->ring().current(), second);
  ASSERT_TRUE(reader->ring().next());
  expectRingInSlots();
  EXPECT_EQ(insets(), gfx::EdgeInsets()) << "with a page above, the top opens";
  EXPECT_EQ(percentText(), formatted(second->percent()));
  ui().screenshot("reader-vertical-between-pages");  // the foot of one page over the head of the next
  auto third = reader->ring().next();
  scrollTo(2 * kH - 10);
  EXPECT_EQ(reader->ring().current(), third);
  EXPECT_FALSE(first->superview()) << "the page that fell off the top left the scroll view";
  auto fourth = reader->ring().next();
  ASSERT_TRUE(fourth);

  scrollTo(10.5);
  EXPECT_EQ(offset(), 10.5);
  EXPECT_EQ(reader->ring().current(), third);

  scrollTo(10);  // backward, onto a page that has one above it
  EXPECT_EQ(offset(), 578);
  EXPECT_EQ(reader->ring().current(), second);
  EXPECT_EQ(reader->ring().next(), third);
  ASSERT_TRUE(reader->ring().prev());
  EXPECT_NE(reader->ring().prev(), first) << "the page above is built afresh";
  EXPECT_FLOAT_EQ(reader->ring().prev()->percent(), first->percent());
  EXPECT_EQ(insets(), gfx::EdgeInsets());
  expectRingInSlots();
  EXPECT_FALSE(fourth->superview());
  EXPECT_EQ(percentText(), formatted(second->percent()));

  // Back onto the first page: nothing above it, so the top closes and the content settles
  // onto the page.
  scrollTo(10);
  EXPECT_FALSE(reader->ring().prev());
  EXPECT_FLOAT_EQ(reader->ring().current()->percent(), first->percent());
  EXPECT_EQ(insets(), gfx::EdgeInsets(-kH, 0, 0, 0));
  EXPECT_EQ(offset(), kH);
  expectRingInSlots();
  first = reader->ring().current();
  second = reader->ring().next();

  // Between the margins nothing moves.
  for (double y : {kH * 1.0, 600.0, 1000.0}) {
    scrollTo(y);
    EXPECT_EQ(reader->ring().current(), first) << y;
  }

  // A real drag across the threshold reads on: the finger keeps moving the content from
  // where the shift put it, instead of pulling it back to the far end.
  scroller().setContentOffset({0, 1000});
  ui().drag({160, 400}, {160, 100}, 0.5);
  settle();
  runFor(2.0);
  EXPECT_EQ(reader->ring().prev(), first);
  EXPECT_EQ(reader->ring().current(), second);
  EXPECT_GT(offset(), 558);
  EXPECT_LT(offset(), 2 * kH - 10);
  expectRingInSlots();
}

TEST_F(VerticalMode, MenuShownStopsTheShifts) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  auto first = reader->ring().current();
  reader->menuTap();
  ASSERT_TRUE(reader->isManueMode());
  EXPECT_FALSE(container().isUserInteractionEnabled());
  EXPECT_FALSE(container().delegate());
  scrollTo(2 * kH - 10);
  EXPECT_EQ(reader->ring().current(), first);
  reader->menuTap();
  EXPECT_TRUE(container().isUserInteractionEnabled());
  EXPECT_TRUE(container().delegate());
  scrollTo(kH);
  scrollTo(2 * kH - 10);
  EXPECT_NE(reader->ring().current(), first);
}

TEST_F(VerticalMode, TheLastPageClosesTheBottomAndAJumpAwayOpensBothEnds) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  auto last = std::make_shared<JWBookMark>();
  last->setPos(kChapters - 1);
  reader->updateWithMark(last);
  ASSERT_TRUE(settle());
  // Page forward to the book's last page.
  for (int i = 0; i < 50 && reader->ring().next(); ++i) scrollTo(2 * kH - 10);
  ASSERT_TRUE(reader->ring().current());
  ASSERT_FALSE(reader->ring().next());
  ASSERT_TRUE(reader->textReader()->isRealTail(nullptr));
  EXPECT_EQ(insets().bottom, -kH);
  scroller().setContentOffset({0, kH});
  settle();
  // The content cannot rest further down than h + 22: no forward shift happens.
  EXPECT_EQ(scroller().maximumContentOffset().y, kH + 22);
  auto lastPage = reader->ring().current();
  ui().drag({160, 500}, {160, 50}, 0.3);
  settle();
  runFor(1.0);
  EXPECT_NEAR(offset(), kH + 22, 0.5);
  EXPECT_EQ(reader->ring().current(), lastPage);

  // A full rebuild on the last page closes the bottom too; one in the middle opens both ends.
  reader->updateView();
  EXPECT_EQ(insets(), gfx::EdgeInsets(0, 0, -kH, 0));
  auto middle = std::make_shared<JWBookMark>();
  middle->setPos(2);
  middle->setOffset(1500);
  reader->updateWithMark(middle);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(reader->ring().prev());
  ASSERT_TRUE(reader->ring().next());
  EXPECT_EQ(insets(), gfx::EdgeInsets());
  EXPECT_EQ(offset(), kH);
  expectRingInSlots();
  reader->updateWithPercent(0);
  ASSERT_TRUE(settle());
  EXPECT_EQ(insets(), gfx::EdgeInsets(-kH, 0, 0, 0));
}

TEST_F(VerticalMode, AShiftOntoAPageWhoseNextIsFetchedClosesTheBottomUntilItArrives) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  bool sawFetch = false;
  for (int i = 0; i < 200 && !sawFetch; ++i) {
    scroller().setContentOffset({0, kH});
    scroller().setContentOffset({0, 2 * kH - 10});
    if (!reader->isWorking()) continue;
    sawFetch = true;
    // Shifted, but the next page is on its way: the offset stays and the bottom slot closes.
    EXPECT_FALSE(reader->ring().next());
    EXPECT_EQ(insets().bottom, -kH);
    EXPECT_LE(offset(), kH + 22) << "the content settles back onto the new current page";
    ASSERT_TRUE(settle());
    ASSERT_TRUE(reader->ring().next());
    EXPECT_EQ(reader->ring().next()->frame(), gfx::Rect(0, 2 * kH, kW, kH));
    EXPECT_EQ(insets().bottom, 0) << "the new page can be scrolled to";
    expectRingInSlots();
  }
  EXPECT_TRUE(sawFetch) << "reading on reaches a chapter that is not cached";
}

TEST_F(VerticalMode, BackgroundTakesTheScrollViewAwayAndTheReturnRebuildsIt) {
  auto book = addOnlineBook(kMakerBook);
  ASSERT_TRUE(open(*book));
  scrollTo(2 * kH - 10);
  const float percent = reader->ring().current()->percent();
  base::NotificationCenter::defaultCenter().post("gotoBackground");
  EXPECT_FALSE(reader->scrollTextView());
  EXPECT_FALSE(reader->ring().current());
  base::NotificationCenter::defaultCenter().post("gotoForgeround");
  settle();
  ASSERT_TRUE(reader->scrollTextView());
  ASSERT_TRUE(reader->ring().current());
  EXPECT_FLOAT_EQ(reader->ring().current()->percent(), percent);
  EXPECT_EQ(offset(), kH);
  expectRingInSlots();
}

// ---- The container on its own.

class ScrollContainer : public ui::testing::UITest {};

TEST_F(ScrollContainer, LaysOutItsPartsAndShowsTheTheme) {
  auto view = ScrollTextView::create(gfx::Rect(0, 0, kW, kH));
  view->layoutIfNeeded();
  EXPECT_EQ(view->bgView()->frame(), gfx::Rect(0, 0, kW, kH));
  EXPECT_EQ(view->scrollView()->frame(), gfx::Rect(0, 0, kW, kH - 22));
  EXPECT_EQ(view->readingInfoView()->frame(), gfx::Rect(0, kH - 22, kW, 22));
  EXPECT_FALSE(view->scrollView()->showsVerticalScrollIndicator());

  auto& config = ReadConfigManager::sharManager();
  JWReadTheme theme = *config.getCurTheme();
  // A theme with a colour: no picture, the colour.
  theme.setUseBgColor(true);
  theme.setBackGroundColor("336699");
  config.setCurTheme(theme);
  view->updateView();
  EXPECT_TRUE(view->bgView()->isHidden());
  EXPECT_EQ(view->backgroundColor(), *UIColorEx::colorWithHexString("336699"));
  // A theme with a picture: the picture shows.
  theme.setUseBgColor(false);
  config.setCurTheme(theme);
  view->updateView();
  EXPECT_FALSE(view->bgView()->isHidden());
  // Night mode: the night theme's colour, whatever the day theme.
  config.openNeightMode();
  view->updateView();
  EXPECT_TRUE(view->bgView()->isHidden());
  auto night = ReadThemeManager::shareManager().getNeightTheme();
  ASSERT_TRUE(night);
  EXPECT_EQ(view->backgroundColor(), *UIColorEx::colorWithHexString(night->backGroundColor()));
}

TEST_F(ScrollContainer, StatusLineShowsThePercentAndTheTime) {
  auto view = ScrollTextView::create(gfx::Rect(0, 0, kW, kH));
  int posted = 0;
  auto watch = base::NotificationCenter::defaultCenter().addObserver("percentChanged", nullptr,
                                                                     [&](const base::Notification&) { ++posted; });
  view->setSectionStr("第一章", 12.5f);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(view->readingInfoView()->percentLabel()->text(), "12.50 %");
  view->setCurTime(std::string("09:41"));
  EXPECT_EQ(view->readingInfoView()->timeLabel()->text(), "09:41");
  view->setCurTime(std::nullopt);
  EXPECT_EQ(view->readingInfoView()->timeLabel()->text(), "09:41");
  // Pages come and go through the container.
  auto page = XRReadingView::create(gfx::Rect(0, 0, kW, kH));
  view->addTextView(page);
  view->addTextView(XRReadingView::create(gfx::Rect(0, kH, kW, kH)));
  EXPECT_EQ(view->scrollView()->subviews().size(), 2u);
  view->removeAllTextView();
  EXPECT_TRUE(view->scrollView()->subviews().empty());
  EXPECT_FALSE(page->superview());
}

}  // namespace
