// The welcome tutorial (pager, pages, enter button, the two ways of leaving it) and the
// first-read overlay of the reading screen.
#include <algorithm>
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "Shell/TutoriaPageView.h"
#include "Shell/TutoriaView.h"
#include "Shell/TutoriaViewController.h"
#include "Reader/TutrialReadingView.h"
#include "gfx/Font.h"
#include "gfx/FontRegistry.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"
#include "ui/testing/Harness.h"
#include "src/Shell/ShellTestSupport.h"

namespace {

// Counts each exitTutoriaClick call, which is how the tutorial reports that it was left through
// its enter button. Tests check `exits` to show that swipes, taps elsewhere and the settings route
// never report a leave.
struct CountingDelegate : TutoriaViewControllerDelegate {
  void exitTutoriaClick(TutoriaViewController&) override { ++exits; }
  int exits = 0;
};

// Fixture for the tutorial tests. gtest builds a new instance for each test, so every test starts
// with its own delegate whose count is zero.
class TutorialTest : public ui::testing::UITest {
 protected:
  // A launch-style tutorial as the root of `harness`'s window, laid out.
  std::shared_ptr<TutoriaViewController> showTutorial(ui::testing::Harness& harness) {
    // Neither the settings flag nor the push flag is set here, so this is the launch-style
    // tutorial whose enter button reports to the delegate.
    auto tutorial = std::make_shared<TutoriaViewController>();
    tutorial->setDelegate(delegate);
    ui::setRootViewController(*harness.window(), tutorial);
    // Laying out before returning makes the frames the tests read the final ones, not the zero
    // frames of a view that has not been laid out yet.
    harness.window()->layoutIfNeeded();
    return tutorial;
  }
  static std::shared_ptr<ui::Button> enterButtonOf(TutoriaViewController& tutorial) {
    // Only the last page (index 4) shows its exit button. The layout test checks that the other
    // pages keep theirs hidden.
    return tutorial.tutoriaView()->pages().back()->exitButton();
  }

  std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

// ------------------------------------------------------------------------------- layout

TEST_F(TutorialTest, EnterButtonAndThemeBandFollowTheScreen) {
  // One expected layout for each screen class. The button x is given as half the width minus half
  // the button's width, so every button is centred. For example, on 375x667: 187.5 - 77 = 110.5,
  // and 110.5 + 154 / 2 = 187.5. The band is the screen height minus a fixed gap per class, so 667
  // - 160 = 507.
  struct Row {
    const char* name;
    gfx::Size screen;
    double scale;
    gfx::Rect button;
    double bandHeight;
  };
  // The scale-1 row expects the same frames as the 320x480 scale-2 row, so the layout depends only
  // on points, not on pixel density.
  const std::vector<Row> rows = {
      {"320x568 (class 3)", {320, 568}, 2, {94.5, 451, 131, 34}, 568 - 110},
      {"320x480 (class 2)", {320, 480}, 2, {104.5, 386, 111, 28}, 480 - 82},
      {"320x480 at scale 1 (class 1)", {320, 480}, 1, {104.5, 386, 111, 28}, 480 - 82},
      {"375x667 (class 6)", {375, 667}, 2, {187.5 - 77, 526, 154, 39}, 667 - 160},
      {"414x736 (class 7)", {414, 736}, 3, {207 - 85, 578, 170, 43}, 736 - 160},
      {"768x1024 pad (class 5)", {768, 1024}, 2, {384 - 118, 794, 236, 60}, 1024 - 82},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ui::testing::Harness harness(row.screen, row.scale);
    // The harness alone does not set the global screen size that the device-class code reads.
    // Without this call the 768x1024 row would be laid out as a phone. The size is restored at the
    // end of the test.
    ui::useScreenSize(row.screen.width, row.screen.height, row.scale);  // the pad is a pad
    auto tutorial = showTutorial(harness);
    auto pager = tutorial->tutoriaView();
    ASSERT_TRUE(pager);
    // The pager is the controller's own view, not a subview of it.
    EXPECT_EQ(tutorial->view(), pager);
    EXPECT_EQ(pager->themeBGView()->frame(), gfx::Rect(0, 0, row.screen.width, row.bandHeight));
    EXPECT_EQ(pager->scrollView()->frame(), gfx::Rect({0, 0}, row.screen));
    // The five pages sit side by side, so the content is five screens wide. On 375x667 that is
    // 1875 x 667.
    EXPECT_EQ(pager->scrollView()->contentSize(), gfx::Size(row.screen.width * 5, row.screen.height));

    ASSERT_EQ(pager->pages().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const auto& page = pager->pages()[i];
      // Page i starts i screen widths in. For example, page 2 on a 375-wide screen is at x = 750.
      EXPECT_EQ(page->frame(), gfx::Rect({row.screen.width * i, 0}, row.screen));
      EXPECT_EQ(page->pageImageView()->frame(), gfx::Rect({0, 0}, row.screen));
      EXPECT_FALSE(page->pageImageView()->image().isEmpty());
      // Scaled to fill the screen, the picture keeps its shape: its artwork has the screen's
      // aspect (3:2 screens and the 3:4 pad have their own).
      const gfx::Size picture = page->pageImageView()->image().size();
      // This is width divided by height, about 0.563 for 320x568. The 2% tolerance lets 375x667
      // artwork and 320x568 artwork both pass on either screen.
      const double aspect = row.screen.width / row.screen.height;
      EXPECT_NEAR(picture.width / picture.height, aspect, 0.02 * aspect) << "picture distorted";
      // The exit button is visible on the last page only.
      EXPECT_EQ(page->exitButton()->isHidden(), i != 4);
    }
    auto button = enterButtonOf(*tutorial);
    EXPECT_EQ(button->frame(), row.button);
    EXPECT_EQ(button->currentTitle(), "立即进入");
    // A resizable background image lets one picture stretch to every button size in the table.
    EXPECT_TRUE(button->currentBackgroundImage().isResizable());
    // Once the last page is in view the button sits at the same place on the screen.
    pager->scrollView()->setContentOffset({row.screen.width * 4, 0});
    harness.window()->layoutIfNeeded();
    // Converting to the null view gives window coordinates. The page's place in the scroll view
    // minus the offset must map back to the same rectangle the table gives.
    EXPECT_EQ(button->convertRectTo(button->bounds(), nullptr), row.button);
  }
  // This puts back the default screen, so later tests are not laid out for the last size in the
  // table.
  ui::useScreenSize(375, 667, 2);
}

// The last page's caption keeps clear of the enter button under it: no white of its letters in
// the band just above the button.
TEST_F(TutorialTest, LastPageCaptionKeepsClearOfTheEnterButton) {
  // These are the same screen classes as in the layout table, each with its own scale.
  for (const auto& [screen, scale] : std::vector<std::pair<gfx::Size, double>>{
           {{320, 480}, 2}, {{320, 568}, 2}, {{375, 667}, 2}, {{414, 736}, 3}, {{768, 1024}, 2}}) {
    SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height);
    ui::testing::Harness harness(screen, scale);
    ui::useScreenSize(screen.width, screen.height, scale);
    auto tutorial = showTutorial(harness);
    tutorial->tutoriaView()->scrollView()->setContentOffset({screen.width * 4, 0});
    harness.window()->layoutIfNeeded();
    auto button = enterButtonOf(*tutorial);
    // This is the button's rectangle in window points, the same space the scan below walks in.
    const gfx::Rect b = button->convertRectTo(button->bounds(), nullptr);
    const gfx::Image shot = harness.render();
    int letters = 0;
    // The scan covers the 23 points just above the button's top. It moves half a point at a time
    // in height, so at scale 2 each pixel row is visited. For example, with the 375x667 button at
    // y = 526, rows 502 to 524.5 are scanned.
    for (double y = b.y() - 24; y < b.y() - 1; y += 0.5)
      for (double x = b.x(); x < b.maxX(); x += 1) {
        // Points times scale gives pixel coordinates in the rendered image.
        const gfx::Color c = shot.pixelColor(int(x * scale), int(y * scale));
        // Only near-white pixels count as caption letters. Darker artwork in the band is allowed.
        if (c.r > 0.9 && c.g > 0.9 && c.b > 0.9) ++letters;
      }
    EXPECT_EQ(letters, 0) << "the caption reaches down to the button";
  }
  // This restores the default screen for later tests.
  ui::useScreenSize(375, 667, 2);
}

TEST_F(TutorialTest, CurrentPageIsTheOneNearestTheCentreWithinThePages) {
  // The default harness is the 375x667 screen at scale 2.
  auto tutorial = showTutorial(ui());
  auto pager = tutorial->tutoriaView();
  // Each row is an offset paired with the page the pager should report for it.
  struct Row {
    double offset;
    int64_t page;
  };
  // 375 points a page; the page changes half-way; bounces at either end stay on the end page.
  const std::vector<Row> rows = {{0, 0},   {187, 0},  {187.5, 1}, {375, 1},  {562, 1},
                                 {563, 2}, {1500, 4}, {1700, 4},  {2400, 4}, {-250, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.offset);
    pager->scrollView()->setContentOffset({row.offset, 0});
    EXPECT_EQ(pager->curPageNum(), row.page);
  }
  // Scrolling directly through the offset never reports a leave.
  EXPECT_EQ(delegate->exits, 0);
}

// ------------------------------------------------------------------------------- leaving

TEST_F(TutorialTest, SwipingBackAndForthNeverLeavesOnlyTheLastPageButtonDoes) {
  auto tutorial = showTutorial(ui());
  auto pager = tutorial->tutoriaView();
  auto scroll = pager->scrollView();
  // The page width in points on the default screen.
  const double w = 375;
  // The finger moves 220 points, more than half of a 375 page, so paging settles on the next page.
  // Advancing one second lets the paging animation finish before the offset is read.
  auto dragLeft = [&] {
    ui().drag({300, 300}, {80, 300});
    ui().advance(1);
  };
  auto dragRight = [&] {
    ui().drag({80, 300}, {300, 300});
    ui().advance(1);
  };
  // Four left drags land at offsets 375, 750, 1125 and 1500, one page each.
  for (int64_t page = 1; page <= 4; ++page) {
    dragLeft();
    EXPECT_EQ(scroll->contentOffset().x, page * w);
    EXPECT_EQ(pager->curPageNum(), page);
  }
  // Past the last page: it bounces back and stays in the tutorial.
  dragLeft();
  // A fast swipe past the end also bounces back instead of leaving the tutorial.
  ui().swipe({300, 300}, ui::SwipeDirectionLeft, 250);
  ui().advance(1);
  EXPECT_EQ(scroll->contentOffset().x, 4 * w);
  EXPECT_EQ(pager->curPageNum(), 4);
  EXPECT_EQ(delegate->exits, 0);

  dragRight();
  EXPECT_EQ(pager->curPageNum(), 3);
  // Where the enter button is on the last page there is nothing to tap on the others.
  auto button = enterButtonOf(*tutorial);
  // The tap lands on page 3, at the spot where the last page's button sits. Page 3's own button is
  // hidden, so nothing reacts, and the delegate count stays zero at the check below.
  ui().tap({w / 2, button->frame().midY()});
  dragRight();
  dragRight();
  dragRight();
  EXPECT_EQ(pager->curPageNum(), 0);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  dragRight();  // bounces at the first page
  EXPECT_EQ(pager->curPageNum(), 0);
  EXPECT_EQ(delegate->exits, 0);

  // Four drags return to the last page, where the same button now counts exactly once.
  for (int i = 0; i < 4; ++i) dragLeft();
  ASSERT_EQ(pager->curPageNum(), 4);
  ui().tap(*button);
  EXPECT_EQ(delegate->exits, 1);
}

// Opened from the settings screen, the tutorial sits on a navigation stack. The asserts first
// confirm that both bars are visible, so their hiding can be checked afterwards.
TEST_F(TutorialTest, OpenedFromTheSettingsHidesTheBarsAndItsButtonPopsIt) {
  auto settings = std::make_shared<ui::ViewController>();
  auto nav = ui::NavigationController::create(settings);
  ui::setRootViewController(*ui().window(), nav);
  ui().window()->layoutIfNeeded();
  ASSERT_FALSE(ui::StatusBar::shared().isHidden());
  ASSERT_FALSE(nav->isNavigationBarHidden());

  auto tutorial = std::make_shared<TutoriaViewController>();
  // With both flags set, the enter button pops the controller instead of reporting to the
  // delegate. That is why `exits` stays zero at the end.
  tutorial->setBSetting(true);
  tutorial->setBPush(true);
  tutorial->setDelegate(delegate);
  nav->pushViewController(tutorial, true);
  // Half a second covers the push animation before the bars are checked.
  ui().advance(0.5);
  EXPECT_TRUE(ui::StatusBar::shared().isHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());

  // Scrolling to four page widths brings the last page and its enter button into view.
  tutorial->tutoriaView()->scrollView()->setContentOffset({375 * 4, 0});
  ui().window()->layoutIfNeeded();
  ui().tap(*enterButtonOf(*tutorial));
  ui().advance(0.5);
  // The pop leaves only the settings controller, with the status bar and navigation bar shown
  // again.
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), settings);
  EXPECT_FALSE(ui::StatusBar::shared().isHidden());
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_EQ(delegate->exits, 0);
}

// ------------------------------------------------------------------------------- data source

class FakeSource : public TutoriaViewDataSource {
 public:
  // Counts every page request and returns a fresh 300x500 page each time, so a test can tell how
  // many pages the pager asked for.
  std::shared_ptr<TutoriaPageView> tutoriaViewPageAtIndex(TutoriaView&, int64_t) override {
    ++asked;
    return TutoriaPageView::create({0, 0, 300, 500});
  }
  // Optional results let a test leave out the count or the size, as if the data source lacked that
  // function.
  std::optional<int64_t> numberOfPages() override { return count; }
  std::optional<gfx::Size> sizeOfPage() override { return size; }
  std::shared_ptr<ui::View> backGroundView() override { return back; }

  // `count`, `size` and `back` are what the data source hands to the pager. `asked` counts the
  // page requests.
  std::optional<int64_t> count;
  std::optional<gfx::Size> size;
  std::shared_ptr<ui::View> back;
  int asked = 0;
};

// The pages actually inside the pager's scroll view.
size_t pagesIn(const TutoriaView& pager) {
  // Counts page views actually attached to the scroll view. This catches pages left behind even
  // when pages() looks right.
  size_t n = 0;
  for (const auto& v : pager.scrollView()->subviews())
    if (std::dynamic_pointer_cast<TutoriaPageView>(v)) ++n;
  return n;
}

TEST_F(TutorialTest, DataSourceLackingCountOrSizeLeavesAnEmptyPager) {
  struct Row {
    const char* name;
    std::optional<int64_t> count;
    std::optional<gfx::Size> size;
    const char* log;
  };
  // Each row leaves out exactly one of the two required answers, along with the error text the
  // pager should log for it.
  const std::vector<Row> rows = {
      {"no count", std::nullopt, gfx::Size(300, 500), "should impliment numberOfPages function"},
      {"no size", 3, std::nullopt, "should impliment sizeOfPage function"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto pager = TutoriaView::create({0, 0, 375, 667});
    auto source = std::make_shared<FakeSource>();
    source->count = row.count;
    source->size = row.size;
    source->back = std::make_shared<ui::View>();
    // The expectation is registered before setDataSource, because the log is written while the
    // data source is being set.
    expectErrorLog(row.log);
    pager->setDataSource(source);
    // With an answer missing, the pager asks for no pages, stays empty, and does not attach the
    // background.
    EXPECT_EQ(source->asked, 0);
    EXPECT_TRUE(pager->pages().empty());
    EXPECT_EQ(pager->scrollView()->contentSize(), gfx::Size(0, 0));
    EXPECT_EQ(pagesIn(*pager), 0u);
    EXPECT_FALSE(source->back->superview());
    EXPECT_FALSE(pager->haveBackView());
  }
}

TEST_F(TutorialTest, CompleteDataSourcePlacesCentredPagesOverItsBackground) {
  auto pager = TutoriaView::create({0, 0, 375, 667});
  auto source = std::make_shared<FakeSource>();
  source->count = 3;
  source->size = gfx::Size(300, 500);
  source->back = std::make_shared<ui::View>();
  pager->setDataSource(source);
  EXPECT_EQ(source->asked, 3);
  // The content is three slots of the pager's width, 375 * 3 = 1125, and its height is the page
  // height, 500.
  EXPECT_EQ(pager->scrollView()->contentSize(), gfx::Size(375 * 3, 500));
  ASSERT_EQ(pager->pages().size(), 3u);
  // Each page is centred in its 375 slot: (375 - 300) / 2 = 37.5. So page 1 sits at 412.5 and page
  // 2 at 787.5.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pager->pages()[i]->frame(), gfx::Rect(375 * i + 37.5, 0, 300, 500));
  EXPECT_TRUE(pager->haveBackView());
  ASSERT_FALSE(pager->subviews().empty());
  // The background is the pager's first subview, so it is drawn behind the pages. It is sized to
  // the pager's whole bounds.
  EXPECT_EQ(pager->subviews().front(), source->back);
  EXPECT_EQ(source->back->frame(), gfx::Rect(0, 0, 375, 667));

  // A second data source replaces the pages instead of stacking more.
  pager->setDataSource(source);
  EXPECT_EQ(pager->pages().size(), 3u);
  EXPECT_EQ(pagesIn(*pager), 3u);
}

// ------------------------------------------------------------------------------- reading overlay

TEST_F(TutorialTest, ReadingOverlayLaysOutItsZonesAndCloseButton) {
  struct Row {
    const char* name;
    gfx::Size size;
    double labelY;
    gfx::Point close;
  };
  // The labels are 24 points tall and centred vertically: 480 / 2 - 12 = 228 and 667 / 2 - 12 =
  // 321.5. The 40-point close button sits 8 points from the top and 8 from the right edge: 320 -
  // 48 = 272 and 375 - 48 = 327.
  const std::vector<Row> rows = {
      {"320x480", {320, 480}, 228, {272, 8}},
      {"375x667", {375, 667}, 321.5, {327, 8}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto overlay = TutrialReadingView::create(gfx::Rect({0, 0}, row.size));
    overlay->layoutIfNeeded();
    const double w = row.size.width;
    // The tap zones split the width into a quarter, a half and a quarter. On 320 that gives 0–80,
    // 80–240 and 240–320.
    EXPECT_EQ(overlay->prevLabel()->frame(), gfx::Rect(0, row.labelY, w / 4, 24));
    EXPECT_EQ(overlay->menuLabel()->frame(), gfx::Rect(w / 4, row.labelY, w / 2, 24));
    EXPECT_EQ(overlay->nextLabel()->frame(), gfx::Rect(3 * w / 4, row.labelY, w / 4, 24));
    EXPECT_EQ(overlay->exitButton()->frame(), gfx::Rect(row.close, {40, 40}));
    EXPECT_EQ(overlay->prevLabel()->text(), "上一页");
    EXPECT_EQ(overlay->menuLabel()->text(), "菜单");
    EXPECT_EQ(overlay->nextLabel()->text(), "下一页");
    // The close button is the top subview, so it takes its taps over the labels.
    EXPECT_EQ(overlay->subviews().back(), overlay->exitButton());
  }
}

TEST_F(TutorialTest, ReadingOverlayCloseFadesOnlyTheButtonThenRemovesTheOverlay) {
  // A plain view filling the window plays the page of text the overlay covers.
  auto page = std::make_shared<ui::View>(ui().window()->bounds());
  ui().window()->addSubview(page);
  auto overlay = TutrialReadingView::create(page->bounds());
  page->addSubview(overlay);
  ui().window()->layoutIfNeeded();
  auto button = overlay->exitButton();

  // Including the tap's 0.05 s, 0.15 s of the fade have passed at the check below, so the button
  // must be part-way faded. The overlay itself stays fully opaque.
  ui().tap(*button);  // the tap itself takes 0.05 s of the fade
  ui().advance(0.1);
  const double buttonShown = button->layer().presentation().opacity;
  EXPECT_GT(buttonShown, 0.0);
  EXPECT_LT(buttonShown, 1.0);
  EXPECT_EQ(overlay->layer().presentation().opacity, 1.0);
  EXPECT_EQ(overlay->superview(), page);
  // At 0.25 s the overlay is still attached. By 0.35 s it is gone, so removal falls between those
  // two times.
  ui().advance(0.1);
  EXPECT_EQ(overlay->superview(), page);
  ui().advance(0.1);
  EXPECT_FALSE(overlay->superview());
  EXPECT_TRUE(page->subviews().empty());
}

// ------------------------------------------------------------------------------- pictures

TEST_F(TutorialTest, TheFivePagesAndTheReadingOverlayMatchTheirReferences) {
  // The reference images are named tutorial-page1 to tutorial-page5, in page order.
  auto tutorial = showTutorial(ui());
  auto pager = tutorial->tutoriaView();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // All five pages carry 320x568 artwork on the 375x667 screen. Its aspect is within the 2% the
    // layout test allows.
    EXPECT_EQ(pager->pages()[i]->pageImageView()->image().size(), gfx::Size(320, 568));
    // Each page is brought into view at i times 375 before the screen is rendered.
    pager->scrollView()->setContentOffset({375.0 * i, 0});
    ui().window()->layoutIfNeeded();
    EXPECT_TRUE(ui::testing::matchesReference(ui().render(), "tutorial-page" + std::to_string(i + 1)));
  }
  // Clearing the root leaves the window holding only the page of text added below, so the overlay
  // reference is not drawn over the tutorial.
  ui::setRootViewController(*ui().window(), nullptr);

  // The overlay over a page of text: dimmed, with the zone lines drawn white.
  auto page = std::make_shared<ui::View>(ui().window()->bounds());
  page->setBackgroundColor(gfx::Color::fromRGBA8(255, 252, 229));
  auto text = std::make_shared<ui::Label>(gfx::Rect(20, 40, 335, 580));
  text->setNumberOfLines(0);
  text->setFont(gfx::Font::systemFont(18));
  text->setTextColor(gfx::Color::fromRGBA8(70, 60, 50));
  std::string body;
  // Twelve copies of the paragraph fill the 580-point-high label with text.
  for (int i = 0; i < 12; ++i) body += "第一章 夜色渐深，城外的山路上只剩风声。他提着灯，慢慢走进了那座旧书院。";
  text->setText(body);
  page->addSubview(text);
  ui().window()->addSubview(page);
  auto overlay = TutrialReadingView::create(page->bounds());
  page->addSubview(overlay);
  ui().window()->layoutIfNeeded();
  EXPECT_TRUE(ui::testing::matchesReference(ui().render(), "tutorial-reading-overlay"));

  // Probes in points on the 375 x 667 screen (2 pixels a point): the left line runs from the
  // bottom up to a fifth of the height, the right one from the top down to four fifths.
  auto picture = ui().render();
  // Averages the three channels at a point, converting points to pixels at 2 per point. The
  // channel values are on a 0–1 scale, as the thresholds below assume.
  auto brightness = [&](double x, double y) {
    auto c = picture.pixelColor(static_cast<int>(x * 2), static_cast<int>(y * 2));
    return (c.r + c.g + c.b) / 3;
  };
  struct Probe {
    const char* name;
    gfx::Point at;
    bool line;
  };
  // Worked probe heights: h * 0.1 = 66.7, h / 5 = 133.4, h * 0.3 = 200.1, 4h / 5 = 533.6 and h *
  // 0.9 = 600.3.
  const double w = 375, h = 667;
  const std::vector<Probe> probes = {
      {"left line, lower half", {w / 4, h * 0.9}, true},
      {"left line, above a fifth", {w / 4, h * 0.1}, false},
      {"right line, upper part", {3 * w / 4, h * 0.1}, true},
      {"right line, below four fifths", {3 * w / 4, h * 0.9}, false},
      {"top edge of the menu zone", {w / 2, h / 5}, true},
      {"bottom edge of the menu zone", {w / 2, 4 * h / 5}, true},
      {"inside the menu zone", {w / 2, h * 0.3}, false},
  };
  for (const auto& probe : probes) {
    SCOPED_TRACE(probe.name);
    // One pixel of the line is enough: look at the two pixels the line can fall on.
    const double b = std::max({brightness(probe.at.x, probe.at.y), brightness(probe.at.x - 0.5, probe.at.y - 0.5)});
    // The gap between 0.45 and 0.6 means a probe cannot satisfy both outcomes.
    if (probe.line)
      EXPECT_GT(b, 0.6);
    else
      EXPECT_LT(b, 0.45);
  }
}

}  // namespace
