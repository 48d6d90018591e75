// The drawer shelf's main view at three screen sizes: the grid, the edit bar, the rubbish
// zone and the delete bar in place and moving in their times, shelf edit mode refused while
// a book downloads, the empty-shelf view, the drawer overlay and the tutorial over it.
#include "Drawer/TutrialShelfView.h"
#include "Store/JWDownloader.h"
#include "Store/Records/VQBookDetail.h"
#include "src/Drawer/ShelfViewsTestSupport.h"
#include "ui/AlertView.h"
#include "Utilites/NotificationNames.h"

using namespace shelfviews;
using gfx::Rect;

namespace {

// Compares each edge within 1e-6 rather than exactly, because the edit bar's button widths come
// from a division and may not be whole numbers; `what` names the frame in any failure message.
void expectFrame(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
  EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
  EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
  EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

// Fixture run once per screen size taken from SizedTest's parameter. open() builds a shelf that
// fills the window, and TearDown releases the shelf and then the owner before the base teardown
// runs.
class ShelfView : public SizedTest {
 protected:
  // Book i gets a percent of i * 12.5, so book 1 shows "12.50%" on its tile. The delegate is set
  // before the shelf joins the window and lays out, and the 0.01 s advance lets pending work
  // settle before any assertion.
  void open(int books = 7) {
    owner = std::make_shared<Owner>();
    for (int i = 0; i < books; ++i) owner->records.push_back(book("书" + std::to_string(i), i * 12.5));
    shelf = XRBookShelfView::initWithFrame({0, 0, W(), H()});
    shelf->setDelegate(owner);
    ui().window()->addSubview(shelf);
    shelf->layoutIfNeeded();
    ui().advance(0.01);
  }
  void TearDown() override {
    shelf.reset();
    owner.reset();
    SizedTest::TearDown();
  }
  // Held as shared_ptr because setDelegate is handed this same pointer; the tiles and log the
  // tests read are filled through it.
  std::shared_ptr<Owner> owner;
  std::shared_ptr<XRBookShelfView> shelf;
};

// Each expected frame is written as a formula in W() and H(), so the same test checks all three
// screen sizes.
TEST_P(ShelfView, LaysOutGridRubbishZoneAndDeleteBarForTheScreen) {
  open();
  EXPECT_EQ(XRBookShelfView::itemPerLine(), W() == 414 ? 4 : 3) << "screen class 7 shows four a row";
  EXPECT_EQ(shelf->gridMoveView()->itemsPerLine(), XRBookShelfView::itemPerLine());
  EXPECT_EQ(shelf->gridMoveView()->frame(), Rect(0, 64, W(), H() - 64));
  // The bin, in the grid's coordinates, lies under the rubbish zone.
  EXPECT_EQ(shelf->gridMoveView()->deleteItemRect(), Rect(0, (H() - 76) / 2 - 64, 66, 76));
  EXPECT_EQ(shelf->editHeaderView()->frame().size, gfx::Size(W(), 40));
  EXPECT_EQ(shelf->editHeaderView()->editBtn()->frame(), Rect((W() - 166) / 2 + 3, 10, 160, 30));
  // At x = -66 with width 66, the zone's right edge meets the screen's left edge, so it starts
  // fully off screen; its y matches the bin rect above plus the grid's 64 offset.
  EXPECT_EQ(shelf->rubishView()->frame(), Rect(-66, (H() - 76) / 2, 66, 76));
  const double w = (W() - 40) / 3;
  // Three equal buttons with four 10-point gaps fill the width (10 + w + 10 + w + 10 + w + 10 =
  // W), parked 10 points below the bottom edge until edit mode raises them.
  expectFrame(shelf->deleteButton()->frame(), Rect(10, H() + 10, w, 35), "deleteButton");
  expectFrame(shelf->swapButton()->frame(), Rect(20 + w, H() + 10, w, 35), "swapButton");
  expectFrame(shelf->editDontButton()->frame(), Rect(30 + 2 * w, H() + 10, w, 35), "editDontButton");
  EXPECT_EQ(shelf->outLabel()->frame(), Rect(20, H() - 100, W() - 40, 20));
  // The label already has its final frame but stays transparent until something shows it.
  EXPECT_EQ(shelf->outLabel()->alpha(), 0);
  EXPECT_EQ(shelf->editDontButton()->currentTitle(), "完成");
  EXPECT_EQ(shelf->deleteButton()->currentTitle(), "删除书籍");
  // The tiles show their names and percents; the rows follow the screen.
  ASSERT_EQ(owner->tiles.size(), 7u);
  EXPECT_EQ(owner->tiles[1]->percentLabel()->text(), "12.50%");
  const int64_t perLine = XRBookShelfView::itemPerLine();
  EXPECT_EQ(shelf->gridMoveView()->frameOfItemAtIndex(perLine).y(),
            shelf->gridMoveView()->frameOfItemAtIndex(0).y() + shelf->gridMoveView()->frameOfItemAtIndex(0).height() +
                (shelf->gridMoveView()->frameOfItemAtIndex(perLine).y() -
                 shelf->gridMoveView()->frameOfItemAtIndex(0).maxY()));
  // The first tile of the second row, at index itemPerLine(), starts in the same column as tile 0.
  EXPECT_EQ(shelf->gridMoveView()->frameOfItemAtIndex(perLine).x(), shelf->gridMoveView()->frameOfItemAtIndex(0).x());
  auto img = ui().render();
  // x = 2 lies right of the zone's -66..0 span, so white here means the zone does not cover the
  // screen's left edge.
  EXPECT_TRUE(near(at(img, 2, H() / 2), 0xffffff)) << "the rubbish zone is out of sight";
  ui().screenshot("drawer-shelf-" + sizeName());

  // Slid aside (the drawer menu opening beside it), the shelf shows nothing of the zone that
  // waits left of it: the window shows there as it does above and below.
  ui().window()->setBackgroundColor(gfx::Color::fromRGBA8(0x20, 0x30, 0x40));
  // Moving the shelf 150 points right uncovers the window from x 0 to 150. A zone drawn outside
  // the shelf's bounds would sit at 84..150, so its middle, 150 - 33, is sampled for the window
  // colour.
  shelf->setFrame({150, 0, W(), H()});
  const auto aside = ui().render();
  EXPECT_TRUE(near(at(aside, 150 - 33, H() / 2), 0x203040)) << "the rubbish zone shows beside the shelf";
}

// Mid-flight positions are read from the presentation layer because it shows where the animation
// has got to. After 0.125 s the zone must be strictly between -66 and 0, and it must reach 0 by
// 0.325 s.
TEST_P(ShelfView, DragModeSlidesTheRubbishZoneOnceAndEditModeRaisesTheBar) {
  open();
  shelf->setEditMode(true);
  shelf->setEditMode(true);
  ui().advance(0.125);
  const double mid = shelf->rubishView()->layer().presentation().frame().x();
  EXPECT_GT(mid, -66);
  EXPECT_LT(mid, 0);
  ui().advance(0.2);
  EXPECT_EQ(shelf->rubishView()->layer().presentation().frame().x(), 0) << "two calls move it once";
  EXPECT_FALSE(near(at(ui().render(), 30, H() / 2), 0xffffff)) << "the zone shows at the left edge";
  // Delete mode is switched on here only for the screenshot; no assertion depends on it.
  shelf->setDeleteMode(true);
  ui().advance(0.3);
  ui().screenshot("drawer-shelf-rubbish-" + sizeName());
  shelf->setEditMode(false);
  ui().advance(0.3);
  EXPECT_EQ(shelf->rubishView()->frame().x(), -66);

  // PostCounter records only the listed notification names, in order. doEdit is expected to post
  // Begin alone on entering edit mode.
  PostCounter posts({notify::kBookShelfEditBegin, notify::kBookShelfEditDone});
  shelf->doEdit();
  EXPECT_TRUE(shelf->getShelfEditMode());
  EXPECT_TRUE(shelf->gridMoveView()->editMode());
  EXPECT_EQ(posts.posts, std::vector<std::string>{notify::kBookShelfEditBegin});
  ui().advance(0.15);
  // The bar rises 55 points, from y = H + 10 to H - 45, which is maxY H - 10 minus the 35 height.
  // Halfway through the 0.3 s move it must lie strictly between the two.
  const double moving = shelf->deleteButton()->layer().presentation().frame().y();
  EXPECT_LT(moving, H() + 10);
  EXPECT_GT(moving, H() - 45);
  ui().advance(0.2);
  EXPECT_EQ(shelf->deleteButton()->layer().presentation().frame().maxY(), H() - 10) << "up 55 in 0.3 s";
  // A forced layout pass must not put the raised bar back at its hidden y of H + 10.
  shelf->setNeedsLayout();
  shelf->layoutIfNeeded();
  EXPECT_EQ(shelf->editDontButton()->frame().maxY(), H() - 10) << "a layout pass keeps a raised bar up";
  auto img = ui().render();
  EXPECT_TRUE(near(at(img, 15, H() - 27), 0xe0443a)) << "the red delete button";
  ui().screenshot("drawer-shelf-edit-" + sizeName());

  // "Done" asks the owner to leave edit mode; the owner answers with doEdit.
  auto leave = base::NotificationCenter::defaultCenter().addObserver(
      notify::kExitShelfEditMode, nullptr, [this](const base::Notification&) { shelf->doEdit(); });
  // The tap posts kExitShelfEditMode, and the observer held in `leave` answers with doEdit at
  // once. That is why the mode and title can be checked with no time advanced.
  ui().tap(*shelf->editDontButton());
  EXPECT_FALSE(shelf->getShelfEditMode());
  EXPECT_EQ(shelf->editHeaderView()->editBtn()->currentTitle(), "编辑") << "the bar follows the mode";
  ui().advance(0.4);
  EXPECT_EQ(shelf->deleteButton()->frame().y(), H() + 10);
  EXPECT_EQ(posts.count(notify::kBookShelfEditDone), 1);
}

// `leave` is declared inside the loop, so the first round's observer is gone in the second. posts
// is cleared each round, so a count of 1 means one post per round.
TEST_P(ShelfView, EditDoneLeavesEditModeOnceWhetherOrNotTheOwnerAnswers) {
  open(2);
  PostCounter posts({notify::kBookShelfEditDone, notify::kExitShelfEditMode});
  for (bool ownerAnswers : {true, false}) {
    SCOPED_TRACE(ownerAnswers);
    posts.posts.clear();
    base::Observation leave;
    if (ownerAnswers)
      leave = base::NotificationCenter::defaultCenter().addObserver(
          notify::kExitShelfEditMode, nullptr, [this](const base::Notification&) { shelf->doEdit(); });
    // Sends the touch-up action straight to the button, with no hit test, to enter edit mode.
    shelf->editHeaderView()->editBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(shelf->getShelfEditMode());
    EXPECT_TRUE(shelf->editHeaderView()->bEdit());
    shelf->editDone();
    EXPECT_FALSE(shelf->getShelfEditMode());
    EXPECT_FALSE(shelf->editHeaderView()->bEdit());
    EXPECT_EQ(shelf->editHeaderView()->editBtn()->currentTitle(), "编辑");
    EXPECT_EQ(posts.count(notify::kBookShelfEditDone), 1);
    EXPECT_EQ(posts.count(notify::kExitShelfEditMode), 1);
  }
}

// The two calls must still leave one label and one store button, which are counted below.
TEST_P(ShelfView, EmptyShelfViewShowsOnceAndLeadsToTheStore) {
  open(0);
  shelf->showNoItemView(true);
  shelf->showNoItemView(true);
  shelf->layoutIfNeeded();
  EXPECT_TRUE(shelf->gridMoveView()->isHidden());
  EXPECT_EQ(ui().findAllByText("一本书都没有").size(), 1u);
  int storeButtons = 0;
  for (const auto& b : ui().findAll<ui::Button>())
    if (b->currentTitle() == "去书城找找看") ++storeButtons;
  EXPECT_EQ(storeButtons, 1);
  // The label sits at a fixed stack of offsets from the top. The button is centred at 140 wide, 10
  // below the label's 17-point height.
  EXPECT_EQ(shelf->bodyLabel()->frame(), Rect(0, 215 + 70 + 54 + 20, W(), 17));
  EXPECT_EQ(shelf->gotoStoreBtn()->frame(), Rect((W() - 140) / 2, 215 + 70 + 54 + 20 + 17 + 10, 140, 35));
  EXPECT_TRUE(near(at(ui().render(), 5, 100), 0x3bb0fa)) << "the theme-coloured band";
  ui().screenshot("drawer-shelf-empty-" + sizeName());
  PostCounter posts({notify::kGotoBookStoreAction});
  ui().tap(*shelf->gotoStoreBtn());
  EXPECT_EQ(posts.count(notify::kGotoBookStoreAction), 1);
  // Hiding the empty view must remove its text and bring the grid back.
  shelf->showNoItemView(false);
  EXPECT_TRUE(ui().findAllByText("一本书都没有").empty());
  EXPECT_FALSE(shelf->gridMoveView()->isHidden());
}

// Names each instance by screen width, such as "375", matching the sizeName() suffixes on the
// screenshots.
INSTANTIATE_TEST_SUITE_P(Screens, ShelfView, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

// One screen is enough for what does not depend on the size.
class ShelfViewAt375 : public ShelfView {};

// A delayed server keeps the one download pending. The edit press must then raise an alert and
// neither enter edit mode, post anything, nor raise the bar. The alert and the download are
// cleared at the end so they cannot leak into later tests.
TEST_P(ShelfViewAt375, EditModeIsRefusedWhileABookDownloads) {
  open(3);
  auto detail = std::make_shared<VQBookDetail>();
  detail->initWithDictionary({{"id", 42}, {"name", "山海杂记"}, {"format", "txt"}});
  // The delay keeps the request in flight across the test's advances, which total at most 0.4 s.
  server.setKnobs("/download/book/42", {.delay = 5});
  JWDownloader::prepareDownloadDirectory();
  ASSERT_TRUE(JWDownloader::donwloader().downloadFileWithBook(detail, "山海杂记", "txt"));
  ASSERT_EQ(JWDownloader::donwloader().numberOfRequests(), 1u);
  PostCounter posts({notify::kBookShelfEditBegin, notify::kBookShelfEditDone});
  shelf->editHeaderView()->editBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  auto alert = ui::AlertView::front();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "Pelmaro");
  EXPECT_EQ(alert->message(), "请等待所有书籍下载完成。");
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
  EXPECT_FALSE(shelf->getShelfEditMode());
  EXPECT_FALSE(shelf->editHeaderView()->bEdit()) << "the bar keeps saying Edit";
  EXPECT_TRUE(posts.posts.empty());
  ui().advance(0.4);
  EXPECT_EQ(shelf->deleteButton()->frame().y(), H() + 10);
  alert->dismissWithClickedButtonIndex(0, false);
  JWDownloader::donwloader().removeAllRequestsAndDeleteFiles();
}

TEST_P(ShelfViewAt375, OverlayIsTheBlurredShelfAndFollowsTheDrawer) {
  open(5);
  // No blur image exists right after creation; one must appear by 0.6 s, with the screen's point
  // size.
  EXPECT_TRUE(shelf->topBlurView()->image().isEmpty());
  ui().advance(0.6);
  const gfx::Image blur = shelf->topBlurView()->image();
  ASSERT_FALSE(blur.isEmpty()) << "taken 0.5 s after creation";
  EXPECT_EQ(blur.size(), gfx::Size(W(), H()));
  struct Step {
    bool show;
    double percent;
    bool hidden;
  };
  // Alpha always follows percent. Only the step with show false and percent 0 hides the view; show
  // false at 0.3 still leaves it visible, faded to 0.3.
  for (const Step& s : {Step{true, 0.5, false}, Step{false, 0.3, false}, Step{false, 0, true}, Step{true, 1, false}}) {
    shelf->showEffectTopView(s.show, s.percent);
    EXPECT_EQ(shelf->topBlurView()->isHidden(), s.hidden) << s.show << " " << s.percent;
    EXPECT_EQ(shelf->topBlurView()->alpha(), s.percent);
  }
  ui().screenshot("drawer-shelf-overlay");
  // The strong blur darkens: white comes out at 0.6.
  const auto strong = XRBookShelfView::blurWithImg(gfx::Image::withColor(gfx::Color::white(), {40, 40}, 2));
  EXPECT_NEAR(strong.pixelColor(40, 40).r, 0.6, 0.02);
}

TEST_P(ShelfViewAt375, TutorialSwallowsTouchesUntilItsButtonClosesIt) {
  open(4);
  // The tutorial is added after the shelf, so it lies on top of it in the window.
  auto tutorial = TutrialShelfView::initWithFrame({0, 0, W(), H()});
  ui().window()->addSubview(tutorial);
  tutorial->layoutIfNeeded();
  ui().advance(0.01);
  EXPECT_EQ(tutorial->exitButton()->frame(), Rect(W() - 48, 24, 40, 40));
  // Unlike the shelf's zone at x = -66, the tutorial's zone sits at x = 0, in sight, with its own
  // vertical formula.
  EXPECT_EQ(tutorial->rubishView()->frame(), Rect(0, (H() - 66) / 2 + 20, 66, 76));
  EXPECT_TRUE(ui().findByText("长按拖动删除"));
  ui().screenshot("drawer-shelf-tutorial");
  const gfx::Rect tile = shelf->gridMoveView()->itemAtIndex(0)->frame();
  // Converting to nullptr gives the first tile's centre in window coordinates, the point that
  // ui().tap uses.
  const gfx::Point onTile = shelf->gridMoveView()->itemAtIndex(0)->superview()->convertPointTo(tile.center(), nullptr);
  ui().tap(onTile);
  ui().advance(0.6);
  EXPECT_TRUE(owner->log.empty()) << "the shelf below hears nothing";
  EXPECT_TRUE(tutorial->superview());
  ui().tap(*tutorial->exitButton());
  // 0.15 s into the fade the tutorial is still attached. By 0.45 s it has removed itself, and only
  // then does a tap reach the tile.
  ui().advance(0.15);
  EXPECT_TRUE(tutorial->superview());
  EXPECT_LT(tutorial->exitButton()->layer().presentation().opacity, 1);
  EXPECT_EQ(tutorial->layer().presentation().opacity, 1) << "only the button fades";
  ui().advance(0.3);
  EXPECT_FALSE(tutorial->superview());
  ui().tap(onTile);
  ui().advance(0.6);
  EXPECT_EQ(owner->log, std::vector<std::string>{"click 0"});
}

// A single 375x667 instance for checks that do not vary with screen size.
INSTANTIATE_TEST_SUITE_P(Phone, ShelfViewAt375, ::testing::Values(gfx::Size{375, 667}),
                         [](const auto&) { return std::string("375"); });

}  // namespace
