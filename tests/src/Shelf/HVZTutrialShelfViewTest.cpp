// The shelf's first-launch hint: where its picture, caption and close button sit at the three
// phone widths, and how closing fades the button before the whole overlay goes.
#include <gtest/gtest.h>

#include "Shelf/HVZTutrialShelfView.h"
#include "src/Shelf/ShelfTestSupport.h"

namespace {

class ShelfTutorial : public shelftest::ShelfTest {};

TEST_F(ShelfTutorial, PictureSitsOverTheMiddleOfTheFirstRow) {
  struct Row {
    gfx::Size screen;
    gfx::Rect picture;
    double captionTop;
  };
  const std::vector<Row> rows = {
      {{320, 568}, {160 - 98 / 2.0, 184, 98, 136}, 184 + 136 + 10},
      {{375, 667}, {131.5, 214, 112, 155}, 379},
      {{414, 736}, {207 - 123 / 2.0, 236, 123, 170}, 236 + 170 + 10},
  };
  shelve({shelftest::localBook("一", "Documents/1.txt"), shelftest::localBook("二", "Documents/2.txt")});
  for (const auto& row : rows) {
    SCOPED_TRACE(row.screen.width);
    ui::testing::Harness harness(row.screen, 2);
    auto shelf = showShelf(harness);
    auto overlay = HVZTutrialShelfView::create(gfx::Rect({0, 0}, row.screen));
    nav->view()->addSubview(overlay);
    harness.window()->layoutIfNeeded();
    EXPECT_EQ(overlay->longPressView()->frame(), row.picture);
    EXPECT_EQ(overlay->desLabel()->frame(), gfx::Rect(0, row.captionTop, row.screen.width, 20));
    EXPECT_EQ(overlay->desLabel()->text(), "长按删除书籍");
    EXPECT_EQ(overlay->exitButton()->frame(), gfx::Rect(row.screen.width - 50, 22, 40, 40));
    // The picture's middle is that of the middle column's cover.
    auto grid = shelf->shelfView()->shelfCollectionView();
    const gfx::Rect middle = grid->frameForItemAtIndexPath(ui::IndexPath::forItem(1, 0));
    const double coverWidth = middle.width() - 10;
    EXPECT_DOUBLE_EQ(overlay->longPressView()->center().x, middle.x() + coverWidth / 2);
    harness.screenshot("shelf-tutorial-" + std::to_string(int(row.screen.width)));
  }
}

TEST_F(ShelfTutorial, CloseFadesTheButtonThenTheOverlayGoesAtOnce) {
  ui::testing::Harness harness({375, 667}, 2);
  auto shelf = showShelf(harness);
  auto overlay = HVZTutrialShelfView::create(gfx::Rect(0, 0, 375, 667));
  nav->view()->addSubview(overlay);
  harness.window()->layoutIfNeeded();
  // A tap elsewhere does nothing.
  harness.tap(gfx::Point(100, 500));
  EXPECT_TRUE(overlay->superview());
  // Released outside the button: no close.
  harness.touchDown(overlay->exitButton()->center());
  harness.touchMove({150, 300});
  harness.touchUp({150, 300});
  harness.advance(0.5);
  EXPECT_TRUE(overlay->superview());
  EXPECT_EQ(overlay->exitButton()->alpha(), 1);

  harness.tap(*overlay->exitButton());
  harness.advance(0.15);
  EXPECT_TRUE(overlay->superview());
  EXPECT_EQ(overlay->alpha(), 1);  // the veil stays dark while the button fades
  harness.advance(0.3);
  EXPECT_FALSE(overlay->superview());
}

}  // namespace
