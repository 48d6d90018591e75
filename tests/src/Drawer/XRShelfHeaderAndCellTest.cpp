// The feeds-grid parts of the drawer shelf: the recently-read header (overlapping covers, taps
// on the visible part of a cover, close buttons) and the grid cell (fills, reuse, forms).
#include "Drawer/XRGridCell.h"
#include "Drawer/XRShelfHeaderView.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/XRNewView.h"
#include "src/Drawer/ShelfViewsTestSupport.h"

using namespace shelfviews;
using gfx::Rect;

namespace {

class Recent : public XRShelfHeaderViewDelegate {
 public:
  int64_t count = 4;
  std::vector<std::string> log;
  std::vector<Rect> frames;
  int64_t itemNumOfHeaderView() override { return count; }
  std::shared_ptr<XRShelfHeaderItem> shelfHeaderViewItemAtIndex(XRShelfHeaderView&, int64_t i) override {
    auto item = XRShelfHeaderItem::create();
    static const uint32_t colours[] = {0xc0392b, 0x2980b9, 0x27ae60, 0x8e44ad, 0x7f8c8d};
    const uint32_t c = colours[i % 5];
    item->coverView()->setImage(
        gfx::Image::withColor(gfx::Color::fromRGBA8((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff), {10, 10}, 1));
    return item;
  }
  void shelfHeaderViewItemClickedAtIndex(XRShelfHeaderView&, int64_t i, const Rect& frame) override {
    log.push_back("open " + std::to_string(i));
    frames.push_back(frame);
  }
  void shelfHeaderViewCloseClickedAtIndex(XRShelfHeaderView&, int64_t i) override {
    log.push_back("close " + std::to_string(i));
  }
};

class ShelfParts : public SizedTest {
 protected:
  std::shared_ptr<XRShelfHeaderView> header(int64_t count) {
    recent = std::make_shared<Recent>();
    recent->count = count;
    auto h = XRShelfHeaderView::initWithFrame({0, 100, W(), 170});
    h->setDelegate(recent);
    ui().window()->setBackgroundColor(gfx::Color::white());
    ui().window()->addSubview(h);
    h->layoutIfNeeded();
    ui().advance(0.01);
    return h;
  }
  // A window point of a header point.
  gfx::Point win(const std::shared_ptr<XRShelfHeaderView>& h, gfx::Point p) { return h->convertPointTo(p, nullptr); }
  std::shared_ptr<Recent> recent;
};

TEST_P(ShelfParts, HeaderOverlapsFourCoversAndOpensTheOneWhosePartIsTapped) {
  auto h = header(4);
  const double x0 = (W() - 268) / 2;
  ASSERT_EQ(h->items().size(), 4u);
  EXPECT_EQ(h->items()[0]->frame(), Rect(x0, 170 - 113, 85, 113));
  EXPECT_EQ(h->items()[1]->frame(), Rect(x0 + 67, 70, 75, 100));
  EXPECT_EQ(h->items()[3]->frame(), Rect(x0 + 188, 63, 80, 107));
  EXPECT_TRUE(h->headLabel()->isHidden());
  auto img = ui().render();
  EXPECT_TRUE(near(at(img, x0 + 75, 100 + 120), 0xc0392b)) << "cover 0 lies over cover 1";
  ui().screenshot("drawer-recent-header-" + sizeName());

  // Inside cover 1's frame but under cover 0: cover 0 opens, its frame unchanged.
  ui().tap(win(h, {x0 + 75, 120}));
  ui().advance(0.4);
  ASSERT_EQ(recent->log, std::vector<std::string>{"open 0"});
  EXPECT_EQ(recent->frames[0], Rect(x0, 57, 85, 113));
  // Cover 2 slides to 2 right of cover 1 before the delegate hears.
  ui().tap(win(h, {x0 + 150, 120}));
  ui().advance(0.15);
  EXPECT_TRUE(recent->log.size() == 1) << "told only when the slide ends";
  ui().advance(0.25);
  ASSERT_EQ(recent->log.back(), "open 2");
  EXPECT_EQ(recent->frames.back(), Rect(x0 + 67 + 75 + 2, 57, 85, 113));
  // Outside every cover: nothing.
  ui().tap(win(h, {5, 20}));
  ui().advance(0.4);
  EXPECT_EQ(recent->log.size(), 2u);
}

TEST_P(ShelfParts, HeaderEditModeOffersCloseButtonsAndIgnoresTaps) {
  auto h = header(3);
  h->setBEdit(true);
  h->layoutIfNeeded();
  const double x0 = (W() - 268) / 2;
  ui().tap(win(h, {x0 + 40, 120}));
  ui().advance(0.4);
  EXPECT_TRUE(recent->log.empty());
  // The close button of cover 1 sits on its top-right corner.
  const Rect close = h->closeFrameAtIndex(1);
  EXPECT_EQ(close, Rect(x0 + 67 + 75 - 11, 70 - 11, 22, 22));
  ui().tap(win(h, close.center()));
  EXPECT_EQ(recent->log, std::vector<std::string>{"close 1"});
  // Five reported covers: the fifth gets a zero frame.
  EXPECT_EQ(h->itemFrameAtIndex(4), Rect());
  // None: the placeholder.
  auto empty = header(0);
  EXPECT_FALSE(empty->headLabel()->isHidden());
  EXPECT_EQ(empty->headIconView()->frame(), Rect((W() - 63) / 2, 40, 63, 52));
  EXPECT_TRUE(empty->items().empty());
}

TEST_P(ShelfParts, AReusedCellShowsNothingOfItsEarlierUse) {
  auto cell = CustomGridView::make<XRGridCell>(Rect(20, 60, 84, 150));
  ui().window()->addSubview(cell);
  auto first = book("旧书", 42);
  JWImageCacheManager::manager().cacheImage(gfx::Image::withColor(gfx::Color::red(), {10, 10}, 1), "old-cover");
  first->setBookThumb("old-cover");
  cell->reset();
  cell->layoutWithSize(XRGridCell::kNormalSize);
  cell->requestLayoutWithBook(first, std::nullopt);
  cell->update();
  EXPECT_EQ(cell->bookNameLabel()->text(), "旧书");
  EXPECT_TRUE(near(cell->coverView()->image().pixelColor(5, 5), 0xff0000));
  // The same cell for a book without a cached cover.
  cell->reset();
  cell->layoutWithSize(XRGridCell::kNormalSize);
  cell->requestLayoutWithBook(book("新书", 0, 1), std::nullopt);
  cell->update();
  EXPECT_EQ(cell->bookNameLabel()->text(), "新书");
  EXPECT_EQ(cell->percentLabel()->text(), "0.00%");
  EXPECT_EQ(cell->coverView()->image().pngData(), UIImageEx::imageNamed("txtCover").pngData())
      << "the feeds grid shows the TXT picture whatever the book's kind";
  EXPECT_EQ(cell->coverView()->frame(), Rect(0, 0, 84, 120));
  EXPECT_EQ(cell->selectedView()->frame(), Rect(57, 5, 22, 22));
  ui().screenshot("drawer-grid-cell-" + sizeName());
  // The dynamic ad's percent line stays empty.
  cell->reset();
  cell->requestLayoutWithBook(adTile(80, "动态"), std::nullopt);
  EXPECT_EQ(cell->percentLabel()->text(), "");
  cell->cancelTimer();
}

TEST_P(ShelfParts, CellFormsSelectionAndBadges) {
  auto cell = CustomGridView::make<XRGridCell>(Rect(0, 0, 84, 150));
  ui().window()->addSubview(cell);
  cell->reset();
  cell->setSelected();
  EXPECT_FALSE(cell->bSelected()) << "out of edit mode";
  cell->setBEditMode(true);
  cell->setSelected();
  EXPECT_TRUE(cell->bSelected());
  // An open group hides its name and selection button even in edit mode.
  cell->setIsGroup(true);
  cell->setIsGroupOpen(true);
  cell->requestLayoutWithBook(nullptr, std::string("文件夹"));
  cell->update();
  EXPECT_TRUE(cell->bookNameLabel()->isHidden());
  EXPECT_TRUE(cell->selectedView()->isHidden());
  EXPECT_FALSE(cell->myMaskView()->isHidden());
  EXPECT_EQ(cell->myMaskView()->frame(), Rect(0, 49, 84, 101));
  // Badges: 16 wide in the mini form, 32 in the normal one, for 12.
  for (bool mini : {true, false}) {
    auto c = CustomGridView::make<XRGridCell>(Rect());
    c->reset();
    c->requestLayoutWithBook(adTile(0, "推荐"), std::nullopt);
    c->setUpdateNum(12);
    c->setBMini(mini);
    c->layoutWithSize(mini ? XRGridCell::kMiniSize : XRGridCell::kNormalSize);
    EXPECT_EQ(c->newView()->frame().width(), mini ? 16 : 32);
  }
  // A cover inside a closed folder, made as the data source makes it (no update): no name, no percent.
  auto member = CustomGridView::make<XRGridCell>(Rect());
  member->reset();
  member->requestLayoutWithBook(book("书", 0, 1), std::nullopt);
  member->setBMini(true);
  member->layoutWithSize(XRGridCell::kMiniSize);
  EXPECT_TRUE(member->percentLabel()->isHidden());
  EXPECT_TRUE(member->bookNameLabel()->isHidden());
  // layoutWithSize keeps a frame that is already set.
  auto framed = CustomGridView::make<XRGridCell>(Rect(5, 5, 50, 50));
  framed->layoutWithSize(XRGridCell::kNormalSize);
  EXPECT_EQ(framed->frame(), Rect(5, 5, 50, 50));
}

INSTANTIATE_TEST_SUITE_P(Screens, ShelfParts, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

}  // namespace
