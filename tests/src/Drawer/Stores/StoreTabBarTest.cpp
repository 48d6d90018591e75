// The OL and TB store roots' tab bars as a finger meets them: each item takes taps across its
// whole share of the bar, beside and between the drawn items, not only on its icon.
#include <gtest/gtest.h>

#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/TB/TBStoreViewController.h"
#include "src/Drawer/Stores/StoresTestSupport.h"
#include "ui/TabBar.h"

namespace {

class StoreTabBarTest : public storestest::DrawerStoreTest {
 protected:
  // Taps at the given x on the bar's middle line, in the window's coordinates; the tab then in front.
  long tapBarAt(StoreTabRoot& store, double x) {
    auto bar = store.tabBarController()->tabBar();
    const gfx::Rect b = bar->convertRectTo(bar->bounds(), nullptr);
    ui().tap({x, b.midY()});
    ui().advance(0.5);
    return store.selectedIndex();
  }
  void expectSharesTakeTaps(StoreTabRoot& store) {
    auto bar = store.tabBarController()->tabBar();
    ui().window()->layoutIfNeeded();
    const auto& buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    auto frameOf = [&](size_t i) { return buttons[i]->convertRectTo(buttons[i]->bounds(), nullptr); };
    const double width = bar->bounds().width();
    // Near the right end, beyond the last item's drawing: the last tab.
    EXPECT_EQ(tapBarAt(store, width - 8), 2);
    // Near the left end: the first tab.
    EXPECT_EQ(tapBarAt(store, 8), 0);
    // At the middle item's right edge (inside its half of the gap where the items stand apart),
    // well beside its 24-point icon: the middle tab.
    const gfx::Rect middle = frameOf(1), last = frameOf(2);
    const double gap = last.x() - middle.maxX();
    const double x = gap > 0 ? middle.maxX() + gap / 4 : middle.maxX() - 3;
    ASSERT_GT(x, middle.midX() + 12);
    EXPECT_EQ(tapBarAt(store, x), 1);
  }
};

TEST_F(StoreTabBarTest, TheOLItemsTakeTapsAcrossTheirShares) {
  auto store = std::make_shared<OLBookStoreViewController>();
  showStack(store);
  expectSharesTakeTaps(*store);
}

TEST_F(StoreTabBarTest, TheTBItemsTakeTapsAcrossTheirShares) {
  auto store = std::make_shared<TBStoreViewController>();
  showStack(store);
  expectSharesTakeTaps(*store);
}

}  // namespace
