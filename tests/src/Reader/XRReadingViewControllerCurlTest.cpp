// Curl mode of the reading screen, driven headless on a 320 x 568 screen with a local book:
// switching in and out, curling forward and back, the guard after a handed-out page, the
// mirrored back of a page, the book's ends and the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "Reader/DrawAddMarkView.h"
#include "Reader/OldReadingSettingView.h"
#include "Reader/XRPageModel.h"
#include "Reader/XRReadingPageBackViewController.h"
#include "Utilites/UIImageEx.h"
#include "src/Reader/ReaderTestSupport.h"
#include "base/Clock.h"
#include "ui/PageViewController.h"

namespace {

using namespace readertest;
namespace fs = std::filesystem;

class CurlMode : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    useScreen(320, 568);
  }
  // Opens the local text book, at the byte `pos` when given.
  bool openLocal(std::optional<int64_t> pos = std::nullopt) {
    book_ = addLocal("text/sunzi-bingfa-simplified-utf-8.txt", "sunzi.txt");
    if (pos) {
      auto mark = std::make_shared<JWBookMark>();
      mark->setPos(static_cast<uint64_t>(*pos));
      mark->setPercent(250.f);
      ReadBehaveManager::shareManager().saveReadEnv(mark, book_->bookPath(), false);
    }
    return open(*book_);
  }
  bool openInCurl() {
    if (!openLocal()) return false;
    reader->changePageAnimation(XRTurnPageAnimationCurl);
    return reader->pageControl() != nullptr;
  }
  // A full curl: forward drags from the right edge to the left, backward the other way.
  void curl(bool forward) {
    if (forward)
      ui().drag({300, 300}, {20, 300});
    else
      ui().drag({20, 300}, {300, 300});
    runFor(1.0);
    settle();
  }
  float percent() const { return reader->textReader()->getPercent(); }
  std::shared_ptr<ui::ViewController> shownPage() const {
    const auto& shown = reader->pageControl()->viewControllers();
    return shown.empty() ? nullptr : shown.front();
  }
  std::shared_ptr<XRBook> book_;
};

TEST_F(CurlMode, SwitchingInAndOutBringsAndRemovesTheCurlController) {
  ASSERT_TRUE(openLocal());
  auto& config = ReadConfigManager::sharManager();
  reader->changePageAnimation(XRTurnPageAnimationCurl);
  EXPECT_EQ(config.getTurnPageAnimation(), XRTurnPageAnimationCurl);
  auto pages = reader->pageControl();
  ASSERT_TRUE(pages);
  ASSERT_TRUE(reader->pageModel());
  EXPECT_TRUE(pages->isDoubleSided());
  EXPECT_EQ(pages->parentViewController().get(), reader.get());
  EXPECT_EQ(pages->view()->frame(), reader->view()->bounds());
  // The curl lies just below the pull-down strip and holds the ring: no loose page views.
  const auto& subs = reader->view()->subviews();
  auto at = std::find(subs.begin(), subs.end(), pages->view());
  ASSERT_NE(at, subs.end());
  ASSERT_NE(at + 1, subs.end());
  EXPECT_EQ(*(at + 1), reader->addMarkView());
  EXPECT_TRUE(pageViews().empty());
  auto slot1 = reader->pageModel()->pageVCWithType(1);
  ASSERT_TRUE(slot1);
  EXPECT_EQ(shownPage(), slot1);
  EXPECT_EQ(slot1->contentView(), reader->ring().current());
  EXPECT_EQ(slot1->contentView()->frame(), gfx::Rect(0, 0, 320, 568));
  EXPECT_EQ(reader->pageModel()->pageVCWithType(2)->contentView(), reader->ring().next());
  EXPECT_FALSE(reader->pageModel()->pageVCWithType(0));  // the first page has none before it
  ui().screenshot("reader-curl-mode");

  // Curl again builds a new controller; slide and vertical take it and its model away.
  reader->changePageAnimation(XRTurnPageAnimationCurl);
  EXPECT_NE(reader->pageControl(), pages);
  EXPECT_EQ(pages->view()->superview(), nullptr);
  for (const XRTurnPageAnimation mode : {XRTurnPageAnimationSlide, XRTurnPageAnimationScroll}) {
    reader->changePageAnimation(XRTurnPageAnimationCurl);
    auto old = reader->pageControl();
    reader->changePageAnimation(mode);
    EXPECT_EQ(config.getTurnPageAnimation(), mode);
    EXPECT_FALSE(reader->pageControl()) << mode;
    EXPECT_FALSE(reader->pageModel()) << mode;
    EXPECT_EQ(old->view()->superview(), nullptr) << mode;
    EXPECT_EQ(old->parentViewController(), nullptr) << mode;
    EXPECT_TRUE(reader->ring().current()) << mode;
  }
  EXPECT_TRUE(reader->scrollTextView());
  reader->changePageAnimation(XRTurnPageAnimationCurl);
  EXPECT_FALSE(reader->scrollTextView());
}

TEST_F(CurlMode, SettingsPanelPicksCurlAndSlide) {
  ASSERT_TRUE(openLocal());
  ui().tap({160, 284});
  runFor(0.5);
  ui().tap(*reader->oldToolBar()->settingBtn());
  runFor(0.4);
  auto panel = ui().find<OldReadingSettingView>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->styleReadSimulatedBtn()->currentTitle(), "仿真");
  ui().window()->layoutIfNeeded();
  ui().tap(*panel->styleReadSimulatedBtn());
  runFor(0.4);
  EXPECT_EQ(ReadConfigManager::sharManager().getTurnPageAnimation(), XRTurnPageAnimationCurl);
  ASSERT_TRUE(reader->pageControl());
  EXPECT_EQ(reader->pageControl()->view()->superview(), reader->view());
  ui().screenshot("reader-curl-settings");
  ui().tap(*panel->styleReadTranslationBtn());
  runFor(0.4);
  EXPECT_EQ(ReadConfigManager::sharManager().getTurnPageAnimation(), XRTurnPageAnimationSlide);
  EXPECT_FALSE(reader->pageControl());
  EXPECT_FALSE(pageViews().empty());
}

TEST_F(CurlMode, CurlsMoveTheReaderAsTheSlideDoes) {
  ASSERT_TRUE(openLocal());
  // The slide's pages and positions first.
  std::vector<std::u16string> texts{pageText()};
  std::vector<float> percents{percent()};
  for (int i = 0; i < 3; ++i) {
    ui().tap({300, 300});
    settle();
    texts.push_back(pageText());
    percents.push_back(percent());
  }
  for (int i = 0; i < 3; ++i) {
    ui().tap({20, 300});
    settle();
  }
  ASSERT_EQ(pageText(), texts[0]);

  reader->changePageAnimation(XRTurnPageAnimationCurl);
  ASSERT_TRUE(reader->pageControl());
  for (size_t i = 1; i < texts.size(); ++i) {
    curl(true);
    EXPECT_EQ(pageText(), texts[i]) << i;
    EXPECT_FLOAT_EQ(percent(), percents[i]) << i;
    EXPECT_EQ(shownPage(), reader->pageModel()->pageVCWithType(1)) << i;
    EXPECT_EQ(reader->ring().current()->percent(), reader->pageModel()->pageVCWithType(1)->contentView()->percent());
    ASSERT_TRUE(reader->pageModel()->pageVCWithType(2)) << i;
    EXPECT_EQ(reader->pageModel()->pageVCWithType(2)->contentView(), reader->ring().next()) << i;
  }
  for (size_t i = texts.size() - 1; i-- > 0;) {
    curl(false);
    EXPECT_EQ(pageText(), texts[i]) << i;
    EXPECT_FLOAT_EQ(percent(), percents[i]) << i;
    EXPECT_EQ(shownPage(), reader->pageModel()->pageVCWithType(1)) << i;
    EXPECT_EQ(reader->pageModel()->pageVCWithType(0) != nullptr, i > 0) << i;
  }
  // Past the first page the curl comes back by itself and says why.
  curl(false);
  EXPECT_EQ(pageText(), texts[0]);
  ui().drag({20, 300}, {300, 300});
  runFor(0.1);
  EXPECT_TRUE(ui().findByText(XRReadingViewController::kFirstPageToast));
}

TEST_F(CurlMode, TwoCurlsWithinTheGuardTurnOnce) {
  ASSERT_TRUE(openInCurl());
  curl(true);
  const std::u16string first = pageText();
  const float start = percent();
  // A quick flick turns the page and opens the guard for 0.4 s from the moment the page was
  // handed out ...
  const double begin = base::Clock::now();
  ui().drag({300, 300}, {20, 300}, 0.06, 3);
  for (int i = 0; i < 100 && reader->pageControl()->isTurning(); ++i) runFor(0.01);
  ASSERT_FALSE(reader->pageControl()->isTurning());
  ASSERT_LT(base::Clock::now() - begin, 0.32);
  ASSERT_TRUE(reader->pageModel()->bAnimating());
  const std::u16string second = pageText();
  EXPECT_NE(second, first);
  EXPECT_GT(percent(), start);
  const float afterOne = percent();
  // ... so a second curl at once gets no page and nothing moves.
  ui().drag({300, 300}, {20, 300}, 0.06, 3);
  runFor(0.6);
  settle();
  EXPECT_EQ(pageText(), second);
  EXPECT_FLOAT_EQ(percent(), afterOne);
  EXPECT_FALSE(reader->pageModel()->bAnimating());
  // An aborted curl (the finger goes back) changes nothing either.
  ui().touchDown({300, 300});
  for (const double x : {250.0, 200.0, 250.0, 300.0}) {
    ui().advance(0.05);
    ui().touchMove({x, 300});
  }
  ui().advance(0.1);
  ui().touchUp({300, 300});
  runFor(0.6);
  settle();
  EXPECT_EQ(pageText(), second);
  EXPECT_FLOAT_EQ(percent(), afterOne);
  // Once the guard is over a curl turns.
  curl(true);
  EXPECT_NE(pageText(), second);
  EXPECT_GT(percent(), afterOne);
}

TEST_F(CurlMode, PageModelSlotsAndGuard) {
  ASSERT_TRUE(openInCurl());
  auto& model = *reader->pageModel();
  auto& pages = *reader->pageControl();
  auto shown = model.pageVCWithType(1);
  // Slots outside 0 to 2 neither answer nor change.
  EXPECT_FALSE(model.pageVCWithType(5));
  EXPECT_FALSE(model.pageVCWithType(-1));
  model.setPageVCWithView(reader->ring().current(), 5);
  EXPECT_EQ(model.pageVCWithType(1), shown);
  // A turn asks for the back of the shown page, then for the neighbour after that back.
  auto back = model.pageViewControllerViewControllerAfterViewController(pages, *shown);
  ASSERT_TRUE(std::dynamic_pointer_cast<XRReadingPageBackViewController>(back));
  auto next = model.pageViewControllerViewControllerAfterViewController(pages, *back);
  EXPECT_EQ(next, model.pageVCWithType(2));
  EXPECT_TRUE(model.bLastNext());
  // Within 0.4 s nothing is handed out, not even a back.
  runFor(0.3);
  EXPECT_FALSE(model.pageViewControllerViewControllerAfterViewController(pages, *shown));
  EXPECT_FALSE(model.pageViewControllerViewControllerBeforeViewController(pages, *back));
  runFor(0.15);
  EXPECT_TRUE(model.pageViewControllerViewControllerBeforeViewController(pages, *shown));
  // Before the first page: none, "firstPageNoti" and the guard all the same.
  EXPECT_FALSE(model.pageViewControllerViewControllerBeforeViewController(pages, *back));
  EXPECT_FALSE(model.bLastNext());
  EXPECT_TRUE(model.bAnimating());
  runFor(0.1);
  EXPECT_TRUE(ui().findByText(XRReadingViewController::kFirstPageToast));
  // Shifting by type: 2 forward, 0 backward, anything else nothing.
  auto prev = model.pageVCWithType(0), cur = model.pageVCWithType(1), nxt = model.pageVCWithType(2);
  model.addPageVCWithView(nullptr, 7);
  EXPECT_EQ(model.pageVCWithType(1), cur);
  model.addPageVCWithView(reader->ring().current(), 2);
  EXPECT_EQ(model.pageVCWithType(0), cur);
  EXPECT_EQ(model.pageVCWithType(1), nxt);
  EXPECT_EQ(model.pageVCWithType(2)->contentView(), reader->ring().current());
  model.addPageVCWithView(nullptr, 0);
  EXPECT_EQ(model.pageVCWithType(0), nullptr);
  EXPECT_EQ(model.pageVCWithType(1), cur);
  EXPECT_EQ(model.pageVCWithType(2), nxt);
  (void)prev;
  model.clearPageVC();
  for (int slot = 0; slot < 3; ++slot) EXPECT_FALSE(model.pageVCWithType(slot)) << slot;
}

TEST_F(CurlMode, BackOfAPageIsThePageMirrored) {
  ASSERT_TRUE(openInCurl());
  curl(true);  // a page with pages on both sides
  auto& model = *reader->pageModel();
  auto& pages = *reader->pageControl();
  auto shown = model.pageVCWithType(1);
  const gfx::Image front = UIImageEx::imageFromView(*shown->view());
  for (const bool after : {true, false}) {
    SCOPED_TRACE(after ? "forward" : "backward");
    runFor(0.5);
    auto back = std::dynamic_pointer_cast<XRReadingPageBackViewController>(
        after ? model.pageViewControllerViewControllerAfterViewController(pages, *shown)
              : model.pageViewControllerViewControllerBeforeViewController(pages, *shown));
    ASSERT_TRUE(back);
    const gfx::Image& img = back->backImg();
    ASSERT_EQ(img.pixelWidth(), front.pixelWidth());
    ASSERT_EQ(img.pixelHeight(), front.pixelHeight());
    EXPECT_TRUE(img.isOpaque());
    int differsFromItsMirror = 0, mismatches = 0;
    double worst = 0;
    const int w = front.pixelWidth();
    for (int y = 40; y < front.pixelHeight(); y += 37) {
      for (int x = 0; x < w; x += 3) {
        const gfx::Color a = img.pixelColor(x, y), b = front.pixelColor(w - 1 - x, y);
        const double d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        worst = std::max(worst, d);
        if (d > 0.02) ++mismatches;  // the text's edge smoothing may differ a little
        if (front.pixelColor(x, y) != front.pixelColor(w - 1 - x, y)) ++differsFromItsMirror;
      }
    }
    EXPECT_EQ(mismatches, 0) << worst;
    EXPECT_GT(differsFromItsMirror, 0);  // the page is not symmetric, so the check means something
    back->view()->setFrame(gfx::Rect(0, 0, 320, 568));
    EXPECT_EQ(back->backImgView()->image().pixelWidth(), w);
  }
  // Half way through a curl the fold shows that back.
  ui().touchDown({300, 300});
  for (const double x : {260.0, 220.0, 180.0, 160.0}) {
    ui().advance(0.03);
    ui().touchMove({x, 320});
  }
  ui().advance(0.03);
  ui().screenshot("reader-curl-half");
  ui().touchUp({160, 320});
  runFor(1.0);
}

TEST_F(CurlMode, LastPageCurlShowsTheToast) {
  expectErrorLog("no text at byte");
  ASSERT_TRUE(openLocal(50000000));
  ASSERT_TRUE(reader->textReader()->isRealTail(nullptr));
  reader->changePageAnimation(XRTurnPageAnimationCurl);
  ASSERT_TRUE(reader->pageControl());
  EXPECT_FALSE(reader->pageModel()->pageVCWithType(2));
  const std::u16string last = pageText();
  ui().drag({300, 300}, {20, 300});
  runFor(0.1);
  EXPECT_TRUE(ui().findByText(XRReadingViewController::kLastPageToast));
  runFor(1.0);
  EXPECT_EQ(pageText(), last);
}

// A jump to a percent, the tool bar's day and night button and a font step bring the pages
// back in a curl controller built anew, which shows the reader's page and, while the menu that
// holds the button and the settings stays open, takes no touches.
TEST_F(CurlMode, AJumpTheNightButtonAndAFontStepBuildTheCurlAnew) {
  ASSERT_TRUE(openInCurl());
  auto panel = OldReadingSettingView::create(gfx::Rect(0, 0, 320, OldReadingSettingView::kHeight));
  const struct {
    const char* what;
    bool menuOpen;
    std::function<void()> act;
  } steps[] = {
      {"percent jump", false, [&] { reader->updateWithPercent(50); }},
      {"day and night", true, [&] { ui().tap(*reader->oldToolBar()->lightModeBtn()); }},
      {"font step", true, [&] { reader->oldReadingSettingViewFontIncreased(*panel, true); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (reader->isManueMode() != step.menuOpen) {
      ui().tap({160, 284});
      runFor(0.5);
    }
    ASSERT_EQ(reader->isManueMode(), step.menuOpen);
    auto before = reader->pageControl();
    step.act();
    ASSERT_TRUE(settle());
    auto after = reader->pageControl();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(before->view()->superview(), nullptr);
    EXPECT_EQ(after->view()->superview(), reader->view());
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage(), reader->pageModel()->pageVCWithType(1));
    EXPECT_EQ(reader->pageModel()->pageVCWithType(1)->contentView(), reader->ring().current());
    EXPECT_EQ(after->view()->isUserInteractionEnabled(), !step.menuOpen);
  }
  EXPECT_NEAR(percent(), 50, 5);
  EXPECT_TRUE(ReadConfigManager::sharManager().isNeightMode());
}

TEST_F(CurlMode, MenuSwitchesTheCurlsTouchesOff) {
  ASSERT_TRUE(openInCurl());
  auto curlView = reader->pageControl()->view();
  EXPECT_TRUE(curlView->isUserInteractionEnabled());
  ui().tap({160, 284});
  runFor(0.5);
  ASSERT_TRUE(reader->isManueMode());
  EXPECT_FALSE(curlView->isUserInteractionEnabled());
  const std::u16string first = pageText();
  ui().drag({300, 300}, {20, 300});
  runFor(1.0);
  EXPECT_EQ(pageText(), first);
  ui().tap({160, 284});
  runFor(0.5);
  EXPECT_FALSE(reader->isManueMode());
  EXPECT_TRUE(curlView->isUserInteractionEnabled());
  curl(true);
  EXPECT_NE(pageText(), first);
}

}  // namespace
