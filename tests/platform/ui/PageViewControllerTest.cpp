// The page-curl page view controller driven headless: drags and taps turn pages (or spring
// back), the data source is asked only when a turn starts, refusals and switched-off touches
// turn nothing, a running turn is not doubled, and the fold shows the page's back.
#include <gtest/gtest.h>

#include <optional>

#include "gfx/Canvas.h"
#include "gfx/FontRegistry.h"
#include "gfx/ImageContext.h"
#include "ui/Compositor.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PageViewController.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

using namespace ui;
using Log = std::vector<std::string>;

const gfx::Color kPaper = gfx::Color::fromRGBA8(250, 250, 250);
const gfx::Color kBlue = gfx::Color::fromRGBA8(0, 0, 255);

// A page: a plain colour, optionally a stripe down its right edge and lines of text.
class Page : public ViewController {
 public:
  Page(std::string name, gfx::Color colour, std::optional<gfx::Color> rightStripe = {}, std::string text = {})
      : name(std::move(name)), colour_(colour), stripe_(rightStripe), text_(std::move(text)) {}
  void loadView() override {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(colour_);
    const double w = v->bounds().width(), h = v->bounds().height();
    if (stripe_) {
      auto s = std::make_shared<View>(gfx::Rect(w - 10, 0, 10, h));
      s->setBackgroundColor(*stripe_);
      v->addSubview(s);
    }
    if (!text_.empty()) {
      auto title = std::make_shared<Label>(gfx::Rect(20, 30, w - 40, 30));
      title->setText(name);
      title->setFont(gfx::Font::boldSystemFont(22));
      v->addSubview(title);
      auto body = std::make_shared<Label>(gfx::Rect(20, 70, w - 40, h - 110));
      body->setNumberOfLines(0);
      body->setFont(gfx::Font::systemFont(17));
      body->setText(text_);
      v->addSubview(body);
    }
    setView(v);
  }
  std::string name;

 private:
  gfx::Color colour_;
  std::optional<gfx::Color> stripe_;
  std::string text_;
};

// The back of a page as a reading screen makes it: a picture of the page mirrored left to
// right, shown by an image view.
class MirroredBack : public ViewController {
 public:
  explicit MirroredBack(std::shared_ptr<Page> front) : front(std::move(front)) {}
  void loadView() override {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(gfx::Color::white());
    auto fv = front->view();
    const gfx::Size size = fv->bounds().size;
    auto picture = gfx::ImageContext::render(size, true, Screen::main().scale(), [&](gfx::Canvas& c) {
      c.concat({-1, 0, 0, 1, size.width, 0});
      renderViewContents(*fv, c, RenderValues::Model);
    });
    auto iv = std::make_shared<ImageView>(picture);
    iv->setFrame(v->bounds());
    v->addSubview(iv);
    setView(v);
  }
  std::shared_ptr<Page> front;
};

// Pages in order. Double-sided it answers like a reading screen's model: asked about a page
// it gives that page's back, asked about a back it gives the neighbour of its page.
class Book : public PageViewControllerDataSource {
 public:
  std::vector<std::shared_ptr<Page>> pages;
  Log asked;
  bool doubleSided = true;
  bool refuseBacks = false;

  std::shared_ptr<ViewController> pageViewControllerViewControllerBeforeViewController(PageViewController&,
                                                                                       ViewController& vc) override {
    return answer(vc, -1, "before:");
  }
  std::shared_ptr<ViewController> pageViewControllerViewControllerAfterViewController(PageViewController&,
                                                                                      ViewController& vc) override {
    return answer(vc, +1, "after:");
  }

 private:
  std::shared_ptr<ViewController> neighbour(const Page& p, int step) {
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].get() != &p) continue;
      const long j = long(i) + step;
      return j >= 0 && j < long(pages.size()) ? pages[j] : nullptr;
    }
    return nullptr;
  }
  std::shared_ptr<ViewController> answer(ViewController& vc, int step, const std::string& how) {
    if (auto* back = dynamic_cast<MirroredBack*>(&vc)) {
      asked.push_back(how + "back-" + back->front->name);
      return neighbour(*back->front, step);
    }
    auto* page = dynamic_cast<Page*>(&vc);
    asked.push_back(how + page->name);
    if (!doubleSided) return neighbour(*page, step);
    if (refuseBacks) return nullptr;
    for (auto& p : pages)
      if (p.get() == page) return std::make_shared<MirroredBack>(p);
    return nullptr;
  }
};

struct Finish {
  bool finished;
  std::vector<std::string> previous;
  bool completed;
};

class Turns : public PageViewControllerDelegate {
 public:
  std::vector<Finish> calls;
  void pageViewControllerDidFinishAnimatingPreviousViewControllersTransitionCompleted(
      PageViewController&, bool finished, const std::vector<std::shared_ptr<ViewController>>& previous,
      bool completed) override {
    Finish f{finished, {}, completed};
    for (auto& p : previous) {
      auto* page = dynamic_cast<Page*>(p.get());
      f.previous.push_back(page ? page->name : "?");
    }
    calls.push_back(f);
  }
};

class PageCurlTest : public ui::testing::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    book = std::make_shared<Book>();
    turns = std::make_shared<Turns>();
    const gfx::Color colours[] = {kPaper, gfx::Color::fromRGBA8(40, 160, 60), gfx::Color::fromRGBA8(200, 60, 40)};
    for (int i = 0; i < 3; ++i) book->pages.push_back(std::make_shared<Page>("p" + std::to_string(i + 1), colours[i]));
    root = std::make_shared<ViewController>();
    pages = PageViewController::create();
    pages->setDataSource(book);
    pages->setDelegate(turns);
    pages->setDoubleSided(true);
    pages->view()->setFrame(root->view()->bounds());
    root->addChildViewController(pages);
    root->view()->addSubview(pages->view());
    pages->setViewControllers({book->pages[0]}, PageViewNavigationDirection::Forward, false);
    setRootViewController(*ui().window(), root);
    ui().advance(0.1);
  }

  std::string shown() const { return static_cast<Page&>(*pages->viewControllers().at(0)).name; }
  // The colour on screen at a point (window coordinates).
  gfx::Color at(const gfx::Image& img, double x, double y) const {
    const double s = img.scale();
    return img.pixelColor(int(x * s), int(y * s));
  }
  static bool near(gfx::Color a, gfx::Color b, double tolerance = 8.0 / 255) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
  }

  std::shared_ptr<Book> book;
  std::shared_ptr<Turns> turns;
  std::shared_ptr<ViewController> root;
  std::shared_ptr<PageViewController> pages;
};

TEST_F(PageCurlTest, DragFromTheRightEdgeToTheLeftTurnsForwardOnceAndAsksForTheBackFirst) {
  ui().drag({370, 330}, {20, 330}, 0.3, 10);
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p2");
  EXPECT_EQ(book->asked, (Log{"after:p1", "after:back-p1"}));
  ASSERT_EQ(turns->calls.size(), 1u);
  EXPECT_TRUE(turns->calls[0].completed);
  EXPECT_TRUE(turns->calls[0].finished);
  EXPECT_EQ(turns->calls[0].previous, (std::vector<std::string>{"p1"}));
  // What a person sees is the new page, whole; the old one left the view tree.
  auto img = ui().render();
  EXPECT_TRUE(near(at(img, 10, 300), gfx::Color::fromRGBA8(40, 160, 60)));
  EXPECT_TRUE(near(at(img, 365, 600), gfx::Color::fromRGBA8(40, 160, 60)));
  EXPECT_FALSE(book->pages[0]->view()->superview());
  EXPECT_EQ(pages->childViewControllers().size(), 1u);
  EXPECT_FALSE(pages->isTurning());

  // And back again with a drag to the right.
  book->asked.clear();
  ui().drag({30, 330}, {360, 330}, 0.3, 10);
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p1");
  EXPECT_EQ(book->asked, (Log{"before:p2", "before:back-p2"}));
  ASSERT_EQ(turns->calls.size(), 2u);
  EXPECT_TRUE(turns->calls[1].completed);
  EXPECT_EQ(turns->calls[1].previous, (std::vector<std::string>{"p2"}));
  EXPECT_TRUE(near(at(ui().render(), 200, 300), kPaper));
}

TEST_F(PageCurlTest, AShortSlowDragSpringsBackAndChangesNothing) {
  ui().drag({370, 330}, {300, 330}, 1.0, 10);
  EXPECT_TRUE(pages->isTurning());  // springing back
  ui().advance(1.0);
  EXPECT_FALSE(pages->isTurning());
  EXPECT_EQ(shown(), "p1");
  ASSERT_EQ(turns->calls.size(), 1u);
  EXPECT_FALSE(turns->calls[0].completed);
  EXPECT_TRUE(turns->calls[0].finished);
  EXPECT_EQ(turns->calls[0].previous, (std::vector<std::string>{"p1"}));
  auto img = ui().render();
  EXPECT_TRUE(near(at(img, 360, 330), kPaper));
  EXPECT_TRUE(near(at(img, 100, 330), kPaper));
  EXPECT_FALSE(book->pages[1]->isViewLoaded() && book->pages[1]->view()->superview());
  EXPECT_EQ(pages->childViewControllers().size(), 1u);
}

TEST_F(PageCurlTest, AFlickAgainstTheTurnSpringsBackAndAFastShortFlickTurns) {
  // Dragged far, then pulled back quickly: the page returns.
  ui().touchDown({370, 330});
  for (double x = 340; x >= 100; x -= 30) {
    ui().advance(0.03);
    ui().touchMove({x, 330});
  }
  ui().advance(0.02);
  ui().touchMove({160, 330});
  ui().advance(0.02);
  ui().touchUp({220, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p1");
  // A short quick flick to the left turns.
  ui().drag({370, 330}, {310, 330}, 0.06, 3);
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p2");
  ASSERT_EQ(turns->calls.size(), 2u);
  EXPECT_FALSE(turns->calls[0].completed);
  EXPECT_TRUE(turns->calls[1].completed);
}

TEST_F(PageCurlTest, TapsNearTheEdgesTurnAndTapsInTheMiddleAskNothing) {
  struct Case {
    gfx::Point at;
    std::string shownAfter;
    Log asked;
  };
  const Case cases[] = {
      {{187, 330}, "p1", {}},
      {{360, 100}, "p2", {"after:p1", "after:back-p1"}},
      {{350, 600}, "p3", {"after:p2", "after:back-p2"}},
      {{15, 330}, "p2", {"before:p3", "before:back-p3"}},
      {{120, 330}, "p2", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shownAfter);
    book->asked.clear();
    ui().tap(c.at);
    ui().advance(1.0);
    EXPECT_EQ(shown(), c.shownAfter);
    EXPECT_EQ(book->asked, c.asked);
  }
  EXPECT_EQ(turns->calls.size(), 3u);
  for (const auto& f : turns->calls) EXPECT_TRUE(f.completed);
}

TEST_F(PageCurlTest, NoPageFromTheDataSourceMeansNoTurn) {
  // At the last page the neighbour is missing; a refused back stops before the neighbour.
  pages->setViewControllers({book->pages[2]}, PageViewNavigationDirection::Forward, false);
  ui().advance(0.1);
  ui().drag({370, 330}, {20, 330}, 0.3, 10);
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p3");
  EXPECT_EQ(book->asked, (Log{"after:p3", "after:back-p3", "after:p3", "after:back-p3"}));
  EXPECT_TRUE(turns->calls.empty());
  EXPECT_FALSE(pages->isTurning());
  EXPECT_TRUE(near(at(ui().render(), 200, 330), gfx::Color::fromRGBA8(200, 60, 40)));

  book->asked.clear();
  book->refuseBacks = true;
  ui().drag({30, 330}, {360, 330}, 0.3, 10);
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p3");
  EXPECT_EQ(book->asked, (Log{"before:p3"}));
  EXPECT_TRUE(turns->calls.empty());
}

TEST_F(PageCurlTest, SwitchedOffTouchesTurnNothing) {
  // As a reading screen does while its menu shows: the view takes no touches.
  pages->view()->setUserInteractionEnabled(false);
  ui().drag({370, 330}, {20, 330}, 0.3, 10);
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p1");
  EXPECT_TRUE(book->asked.empty());
  pages->view()->setUserInteractionEnabled(true);

  // Or the recognizers are disabled.
  for (auto& r : pages->gestureRecognizers()) r->setEnabled(false);
  ui().drag({370, 330}, {20, 330}, 0.3, 10);
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p1");
  EXPECT_TRUE(book->asked.empty());
  EXPECT_TRUE(turns->calls.empty());

  for (auto& r : pages->gestureRecognizers()) r->setEnabled(true);
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p2");
}

TEST_F(PageCurlTest, ASecondTurnWhileOneRunsTurnsNothingMore) {
  ui().tap({360, 330});
  ASSERT_TRUE(pages->isTurning());
  ui().advance(0.1);
  ui().tap({360, 330});
  ui().advance(0.05);
  ui().drag({370, 330}, {200, 330}, 0.1, 3);
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p2");
  EXPECT_EQ(book->asked, (Log{"after:p1", "after:back-p1"}));
  ASSERT_EQ(turns->calls.size(), 1u);
  // Once it has ended the next tap turns again.
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p3");
}

TEST_F(PageCurlTest, SingleSidedAsksOnceAndShowsThePageThroughItsBack) {
  book->doubleSided = false;
  pages->setDoubleSided(false);
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p2");
  EXPECT_EQ(book->asked, (Log{"after:p1"}));
}

TEST_F(PageCurlTest, TheFoldShowsTheBackSeenFromBehindSoAMirroredPictureShowsThePageFlipped) {
  // The first page has a blue stripe down its right edge; its back (as the reading screen
  // supplies it) is its own picture mirrored. Seen on the fold, the back is turned over once
  // more, so the stripe shows at the fold's outer edge, where the page's right edge lies:
  // flipped to the fold's left side, and lightened like the back of paper.
  book->pages[0] = std::make_shared<Page>("p1", gfx::Color::white(), kBlue);
  pages->setViewControllers({book->pages[0]}, PageViewNavigationDirection::Forward, false);
  ui().advance(0.1);
  ui().touchDown({370, 330});
  for (int i = 1; i <= 10; ++i) {
    ui().advance(0.03);
    ui().touchMove({370 - 17.0 * i, 330});
  }
  auto img = ui().render();
  ui().screenshot("page-curl-back-stripe");
  // The grabbed edge (x = 375) follows the finger: it lies at 375 - 170 = 205.
  const gfx::Color stripe = at(img, 208, 330);
  EXPECT_GT(stripe.b, 0.9);
  EXPECT_LT(stripe.r, 0.75);
  EXPECT_GT(stripe.r, 0.25);  // lightened, not the stripe's own blue
  EXPECT_TRUE(near(at(img, 220, 330), gfx::Color::white()));
  // The front page to the left, the next page to the right of the cylinder.
  EXPECT_TRUE(near(at(img, 120, 330), gfx::Color::white()));
  EXPECT_TRUE(near(at(img, 360, 330), gfx::Color::fromRGBA8(40, 160, 60)));
  // A shadow under the fold on the page below.
  const gfx::Color shadow = at(img, 272, 330);
  EXPECT_LT(shadow.g, 160.0 / 255 - 0.05);
  EXPECT_GT(shadow.g, 0.2);
  // Nowhere else does the stripe show.
  for (double x = 0; x < 375; x += 1) {
    if (x < 203 || x > 216) {
      EXPECT_LT(at(img, x, 330).b - at(img, x, 330).r, 0.3) << x;
    }
  }
  ui().touchUp({200, 330});
  ui().advance(1.0);
}

TEST_F(PageCurlTest, TheCurlAtAFingerPositionLooksTheSameWhicheverWayTheFingerCame) {
  book->pages[0] = std::make_shared<Page>("p1", gfx::Color::white(), kBlue, "Some words on the page to fold.");
  pages->setViewControllers({book->pages[0]}, PageViewNavigationDirection::Forward, false);
  ui().advance(0.1);
  // Far over to the left and down, then back: every frame on the way is drawn.
  ui().touchDown({370, 330});
  for (gfx::Point p : {gfx::Point{300, 360}, {150, 420}, {40, 330}, {120, 250}, {260, 200}, {340, 330}, {200, 300}}) {
    ui().advance(0.03);
    ui().touchMove(p);
    ui().render();
  }
  const gfx::Image winding = ui().render();
  ui().touchCancel();
  ui().advance(1.0);
  ASSERT_FALSE(pages->isTurning());
  // Straight there.
  ui().touchDown({370, 330});
  ui().advance(0.03);
  ui().touchMove({200, 300});
  EXPECT_TRUE(ui::testing::imagesMatch(ui().render(), winding, "page-curl-same-position"));
  ui().touchCancel();
  ui().advance(1.0);
}

TEST_F(PageCurlTest, HalfWayCurlScreenshot) {
  const std::string text =
      "Rain had followed them all the way from the river, and by the time the lamps were lit the "
      "street outside the inn was a ribbon of mud. She set the letter on the table, smoothed it "
      "twice, and read the last line again as if it might have changed while she was not looking.\n"
      "It had not. The seal was the old one, the crest with the broken wheel, and the hand was "
      "her brother's, narrow and careful. Come before the thaw, it said. Bring nothing you would "
      "be sorry to lose.";
  for (int i = 0; i < 2; ++i)
    book->pages[i] = std::make_shared<Page>(
        "Chapter " + std::to_string(i + 1),
        i == 0 ? gfx::Color::fromRGBA8(246, 239, 222) : gfx::Color::fromRGBA8(238, 232, 214), std::nullopt, text);
  pages->setViewControllers({book->pages[0]}, PageViewNavigationDirection::Forward, false);
  ui().advance(0.1);
  ui().touchDown({365, 560});
  for (int i = 1; i <= 20; ++i) {
    ui().advance(0.03);
    ui().touchMove({365 - 15.0 * i, 560 - 5.0 * i});
    if (i == 4) {
      EXPECT_FALSE(ui().screenshot("page-curl-lifting").empty());
    }
    if (i == 12) {
      EXPECT_FALSE(ui().screenshot("page-curl-halfway").empty());
    }
  }
  EXPECT_FALSE(ui().screenshot("page-curl-late").empty());
  ui().touchUp({65, 460});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "Chapter 2");
  // Back again: the first page comes in from the left over the second.
  ui().touchDown({20, 300});
  for (int i = 1; i <= 8; ++i) {
    ui().advance(0.03);
    ui().touchMove({20 + 15.0 * i, 300});
  }
  EXPECT_FALSE(ui().screenshot("page-curl-turning-back").empty());
  ui().touchUp({140, 300});
  ui().advance(1.0);
}

TEST_F(PageCurlTest, SetViewControllersSwapsOrCurlsAndCutsARunningTurnShort) {
  Log done;
  pages->setViewControllers({book->pages[2]}, PageViewNavigationDirection::Forward, false,
                            [&](bool finished) { done.push_back(finished ? "set:1" : "set:0"); });
  EXPECT_EQ(shown(), "p3");
  EXPECT_TRUE(done.empty());  // on a later turn
  ui().advance(0.1);
  EXPECT_EQ(done, (Log{"set:1"}));
  EXPECT_TRUE(near(at(ui().render(), 200, 330), gfx::Color::fromRGBA8(200, 60, 40)));

  // Animated: a curl runs, the data source is not asked, the delegate hears nothing.
  pages->setViewControllers({book->pages[0]}, PageViewNavigationDirection::Reverse, true,
                            [&](bool finished) { done.push_back(finished ? "curl:1" : "curl:0"); });
  EXPECT_TRUE(pages->isTurning());
  ui().advance(0.2);
  EXPECT_EQ(done.size(), 1u);
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p1");
  EXPECT_EQ(done, (Log{"set:1", "curl:1"}));
  EXPECT_TRUE(book->asked.empty());
  EXPECT_TRUE(turns->calls.empty());

  // A drag is cut short by a new page: the delegate hears an unfinished, uncompleted turn.
  ui().touchDown({370, 330});
  for (int i = 1; i <= 5; ++i) {
    ui().advance(0.03);
    ui().touchMove({370 - 30.0 * i, 330});
  }
  ASSERT_TRUE(pages->isTurning());
  pages->setViewControllers({book->pages[2]}, PageViewNavigationDirection::Forward, false);
  ui().touchUp({200, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p3");
  ASSERT_EQ(turns->calls.size(), 1u);
  EXPECT_FALSE(turns->calls[0].finished);
  EXPECT_FALSE(turns->calls[0].completed);
  EXPECT_EQ(pages->childViewControllers().size(), 1u);
}

TEST_F(PageCurlTest, LeavingTheWindowCutsARunningTurnShort) {
  ui().touchDown({370, 330});
  for (int i = 1; i <= 5; ++i) {
    ui().advance(0.03);
    ui().touchMove({370 - 30.0 * i, 330});
  }
  ASSERT_TRUE(pages->isTurning());
  pages->view()->removeFromSuperview();
  EXPECT_FALSE(pages->isTurning());
  ASSERT_EQ(turns->calls.size(), 1u);
  EXPECT_FALSE(turns->calls[0].finished);
  EXPECT_FALSE(turns->calls[0].completed);
  ui().touchUp({200, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p1");
  EXPECT_EQ(turns->calls.size(), 1u);
  // Back in the window the page lies flat and turns again.
  root->view()->addSubview(pages->view());
  EXPECT_TRUE(near(at(ui().render(), 360, 330), kPaper));
  ui().tap({360, 330});
  ui().advance(1.0);
  EXPECT_EQ(shown(), "p2");
}

// Two fixed pages, single-sided.
class TwoPages : public PageViewControllerDataSource {
 public:
  std::shared_ptr<ViewController> first, second;
  std::shared_ptr<ViewController> pageViewControllerViewControllerBeforeViewController(PageViewController&,
                                                                                       ViewController& vc) override {
    return &vc == second.get() ? first : nullptr;
  }
  std::shared_ptr<ViewController> pageViewControllerViewControllerAfterViewController(PageViewController&,
                                                                                      ViewController& vc) override {
    return &vc == first.get() ? second : nullptr;
  }
};

TEST_F(PageCurlTest, APageViewControllerWithoutADataSourceLeavesTheTouchesToTheOneAroundIt) {
  // The shown page is itself a page view controller used as a plain container.
  auto inner = PageViewController::create();
  inner->setViewControllers({book->pages[0]}, PageViewNavigationDirection::Forward, false);
  auto two = std::make_shared<TwoPages>();
  two->first = inner;
  two->second = book->pages[1];
  pages->setDataSource(two);
  pages->setDoubleSided(false);
  pages->setViewControllers({inner}, PageViewNavigationDirection::Forward, false);
  ui().advance(0.1);
  ui().drag({370, 330}, {20, 330}, 0.3, 10);
  ui().advance(1.0);
  EXPECT_EQ(pages->viewControllers().at(0), book->pages[1]);
  ASSERT_EQ(turns->calls.size(), 1u);
  EXPECT_TRUE(turns->calls[0].completed);
  ui().tap({15, 330});
  ui().advance(1.0);
  EXPECT_EQ(pages->viewControllers().at(0), inner);
}

}  // namespace
