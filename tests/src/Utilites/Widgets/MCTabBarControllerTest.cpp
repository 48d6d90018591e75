// The tab bar controller that paints its own titles: orange for the chosen tab, grey for
// the others, chosen by a tap on the bar.
#include "Utilites/UIColorEx.h"
#include "Utilites/Widgets/MCTabBarController.h"
#include "Utilites/Widgets/MCTabBarItem.h"
#include "gfx/FontRegistry.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

class TabBarTest : public ui::testing::UITest {
 protected:
  // Builds n untitled-by-default pages, each given a title with its index, and makes the
  // controller its own delegate before it is shown.
  std::shared_ptr<MCTabBarController> makeTabs(int n) {
    auto tabs = std::make_shared<MCTabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> pages;
    for (int i = 0; i < n; ++i) {
      auto page = std::make_shared<ui::ViewController>();
      page->tabBarItem().setTitle("页" + std::to_string(i));
      pages.push_back(page);
    }
    tabs->setViewControllers(pages);
    tabs->setDelegate(tabs);
    return tabs;
  }
  // Reads the text colour of each overlay label in tab order.
  static std::vector<gfx::Color> colours(MCTabBarController& tabs) {
    std::vector<gfx::Color> out;
    for (const auto& l : tabs.tabTitleLabels()) out.push_back(l->textColor());
    return out;
  }
};

TEST_F(TabBarTest, TheTappedTabTurnsOrangeAndTheOthersGrey) {
  const gfx::Color orange = *UIColorEx::colorWithHexString("fd8c13");
  const gfx::Color grey = gfx::Color::gray();
  auto tabs = makeTabs(3);
  // The index is set before the controller becomes the window's root; 0.1 seconds later the
  // overlays show it.
  tabs->setSelectedIndex(1);
  ui::setRootViewController(*ui().window(), tabs);
  ui().advance(0.1);
  ASSERT_EQ(tabs->tabTitleLabels().size(), 3u);
  EXPECT_EQ(colours(*tabs), (std::vector<gfx::Color>{grey, orange, grey}));
  EXPECT_EQ(tabs->tabTitleLabels()[2]->text(), "页2");
  // The overlay covers the bar's own title.
  auto title = tabs->tabBar()->buttons()[2]->titleLabel();
  // The overlay is placed inside the bar button's own title label and is just as wide, so it hides
  // that label's text.
  EXPECT_EQ(tabs->tabTitleLabels()[2]->superview(), title);
  EXPECT_EQ(tabs->tabTitleLabels()[2]->frame().size.width, title->frame().size.width);

  // Tapping the third button selects index 2 and moves the orange to it.
  ui().tap(*tabs->tabBar()->buttons()[2]);
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(colours(*tabs), (std::vector<gfx::Color>{grey, grey, orange}));
  ui().screenshot("mc-tab-bar");

  // A fourth tab makes the next look-up build four overlays.
  auto pages = tabs->viewControllers();
  pages.push_back(std::make_shared<ui::ViewController>());
  tabs->setViewControllers(pages);
  // After the pages change, the next look-up builds one overlay per page, four here.
  EXPECT_EQ(tabs->tabTitleLabels().size(), 4u);
}

TEST_F(TabBarTest, AnItemShowsOneImageInBothStates) {
  gfx::Image picture = gfx::Image::withColor(gfx::Color::red(), {20, 20});
  MCTabBarItem item("书城", picture, 3);
  // Both states give back the same picture at its own size, and it is drawn in its original
  // colours.
  EXPECT_EQ(item.selectedImage().size(), picture.size());
  EXPECT_EQ(item.unselectedImage().size(), picture.size());
  EXPECT_EQ(item.renderingMode(), ui::ImageRenderingMode::AlwaysOriginal);
  gfx::Image other = gfx::Image::withColor(gfx::Color::blue(), {30, 10});
  item.setImage(other);
  // The call goes through the base class by its qualified name to check what the bar itself reads
  // after setImage.
  EXPECT_EQ(item.ui::TabBarItem::selectedImage().size(), other.size()) << "the bar draws the same picture when chosen";
}

}  // namespace
