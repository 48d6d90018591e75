// The navigation bar's overlay and the custom-button bar item.
#include <gtest/gtest.h>

#include "Utilites/Widgets/MCBarButtonItem.h"
#include "Utilites/Widgets/UINavigationBarOverlay.h"
#include "gfx/FontRegistry.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

class BarCompanionsTest : public ui::testing::UITest {};

TEST_F(BarCompanionsTest, OverlayIsMadeOnceAndAfreshAfterReset) {
  // The bar sits 20 points down and is 44 high, so the 64-point overlay height expected below is
  // 20 plus 44; the overlay starts at the top of the bar's background view.
  auto bar = std::make_shared<ui::NavigationBar>(gfx::Rect(0, 20, 375, 44));
  ui().window()->addSubview(bar);
  const gfx::Color red = gfx::Color::fromRGBA8(255, 0, 0), blue = gfx::Color::fromRGBA8(0, 0, 255);
  UINavigationBarOverlay::setOverlayBackgroundColor(*bar, red);
  auto first = UINavigationBarOverlay::overlay(*bar);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->frame(), gfx::Rect(0, 0, 375, 64));
  EXPECT_FALSE(first->isUserInteractionEnabled());
  EXPECT_EQ(first->superview(), bar->backgroundView());
  // A second colour call finds the overlay already made, so it only recolours it; the pointer
  // stays the same.
  UINavigationBarOverlay::setOverlayBackgroundColor(*bar, blue);
  EXPECT_EQ(UINavigationBarOverlay::overlay(*bar), first);
  EXPECT_EQ(first->backgroundColor(), blue);

  // Reset detaches the overlay and forgets it, and the bar keeps a non-empty background image; the
  // next colour call therefore builds a new overlay.
  UINavigationBarOverlay::resetOverlay(*bar);
  EXPECT_EQ(UINavigationBarOverlay::overlay(*bar), nullptr);
  EXPECT_EQ(first->superview(), nullptr);
  ASSERT_TRUE(bar->backgroundImage().has_value());
  EXPECT_FALSE(bar->backgroundImage()->isEmpty());
  UINavigationBarOverlay::setOverlayBackgroundColor(*bar, red);
  EXPECT_NE(UINavigationBarOverlay::overlay(*bar), first);
}

TEST_F(BarCompanionsTest, BarButtonItemTitleLivesInItsButton) {
  int taps = 0;
  // The item gets two empty images; the callback counts through a reference to taps, so taps must
  // outlive the button.
  auto item = MCBarButtonItem::initWithTitle("书签", gfx::Image(), gfx::Image(), [&] { ++taps; });
  auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
  ASSERT_NE(button, nullptr);
  // The button's bounds are a fixed 64 by 30 points, whatever the title.
  EXPECT_EQ(button->bounds(), gfx::Rect(0, 0, 64, 30));
  EXPECT_EQ(item->title(), "书签");
  EXPECT_EQ(button->titleColorForState(ui::ControlStateHighlighted), gfx::Color::fromRGBA8(0x4c, 0x1d, 0x06));
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(taps, 1);
  // The bounds are changed first so the check below shows that setTitle puts them back to 64 by
  // 30.
  button->setBounds({0, 0, 80, 40});
  item->setTitle("编辑");
  // The highlighted state is checked so the new title is seen to reach more than the normal state.
  EXPECT_EQ(button->titleForState(ui::ControlStateHighlighted), "编辑");
  EXPECT_EQ(button->bounds(), gfx::Rect(0, 0, 64, 30));

  // A custom view that is no button: setTitle changes nothing, title is empty.
  auto plain = std::make_shared<MCBarButtonItem>();
  plain->setCustomView(std::make_shared<ui::View>(gfx::Rect(0, 0, 10, 10)));
  plain->setTitle("x");
  EXPECT_EQ(plain->title(), "");
}

}  // namespace
