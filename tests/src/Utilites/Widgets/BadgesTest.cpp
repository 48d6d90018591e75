// Badges, outlined labels, the highlight-painting button and the drop-down menu.
#include <gtest/gtest.h>

#include "Utilites/Widgets/MCButton.h"
#include "Utilites/Widgets/StrokeLabel.h"
#include "Utilites/Widgets/XRDrawMenuView.h"
#include "Utilites/Widgets/XRNewView.h"
#include "gfx/FontRegistry.h"
#include "gfx/ImageContext.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

// Converts a point to a pixel by the image scale and indexes the rows by stride in 32-bit words,
// because a row may be padded beyond its width.
uint32_t pixelAt(const gfx::Image& image, double x, double y) {
  const int px = static_cast<int>(x * image.scale()), py = static_cast<int>(y * image.scale());
  return image.pixels()[py * (image.strideBytes() / 4) + px];
}

// Lays the view out first so its subviews have frames, then renders it into a non-opaque context
// at scale 2.
gfx::Image renderView(ui::View& view) {
  view.layoutIfNeeded();
  gfx::ImageContext context(view.bounds().size, false, 2);
  view.layer().renderInContext(context.canvas());
  return context.image();
}

class BadgesTest : public ui::testing::UITest {};

TEST_F(BadgesTest, BadgeKeepsItsLastNumberAboveZero) {
  auto badge = XRNewView::create({0, 0, 40, 20});
  ui().window()->addSubview(badge);
  struct Row {
    long num;
    const char* shown;
  };
  // Zero and negative numbers are stored and returned by num(), but the label keeps showing the
  // last positive number.
  const std::vector<Row> rows = {{5, "5"}, {0, "5"}, {-3, "5"}, {12, "12"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.num);
    badge->setNum(row.num);
    badge->layoutIfNeeded();
    EXPECT_EQ(badge->num(), row.num);
    EXPECT_EQ(badge->numberLabel()->text(), row.shown);
  }
  // The corner radius is half the 20-point height, and the label is inset by 4 on every side.
  EXPECT_EQ(badge->layer().cornerRadius(), 10);
  EXPECT_EQ(badge->numberLabel()->frame(), gfx::Rect(4, 4, 32, 12));
}

TEST_F(BadgesTest, MenuHeightFollowsRowsAboveMinimum) {
  auto menu = XRDrawMenuView::create({0, 0, 375, 667});
  struct Row {
    size_t rows;
    double height;
  };
  // Two and four rows both give the minimum height of 186, while five rows give 220. The 180-wide
  // menu is centred in 375: (375 - 180) / 2 = 97.5.
  for (const Row& row : std::vector<Row>{{2, 186}, {4, 186}, {5, 220}}) {
    SCOPED_TRACE(row.rows);
    menu->setMenuArray(std::vector<std::string>(row.rows, "item"));
    EXPECT_EQ(menu->menuShowFrame(), gfx::Rect(97.5, 0, 180, row.height));
    // The hidden frame sits just above the top edge, exactly its own height up.
    EXPECT_EQ(menu->menuHideFrame(), gfx::Rect(97.5, -row.height, 180, row.height));
  }
}

class MenuListener : public XRDrawMenuViewDelegate {
 public:
  std::vector<long> chosen;
  void xrDrawMenuViewMenuClickedAtIndex(XRDrawMenuView&, long index) override { chosen.push_back(index); }
};

TEST_F(BadgesTest, MenuOpensTellsChoiceAndClosesOnBackdrop) {
  auto menu = XRDrawMenuView::create({});
  menu->setMenuArray({"按时间排序", "按书名排序", "按作者排序"});
  menu->showInView(*ui().window());
  ui().window()->layoutIfNeeded();
  // Advancing 0.3 lets the show animation finish before the frame and the backdrop alpha are
  // checked.
  ui().advance(0.3);
  EXPECT_EQ(menu->menuTable()->frame(), menu->menuShowFrame());
  EXPECT_NEAR(menu->backBtn()->alpha(), 0.3, 1e-9);

  // Without a delegate a row is only deselected.
  ui().tap({187.5, 66});
  ui().advance(0.5);
  EXPECT_FALSE(menu->menuTable()->indexPathForSelectedRow().has_value());
  auto listener = std::make_shared<MenuListener>();
  menu->setDelegate(listener);
  // The same point falls on row index 1, which is now reported to the delegate; the menu stays in
  // the window.
  ui().tap({187.5, 66});
  ui().advance(0.5);
  EXPECT_EQ(listener->chosen, std::vector<long>{1});
  EXPECT_EQ(menu->superview(), ui().window());

  // A tap below the rows hits the backdrop, and after the close animation the menu is removed from
  // the window.
  ui().tap({187.5, 500});
  ui().advance(0.3);
  EXPECT_EQ(menu->superview(), nullptr);
}

TEST_F(BadgesTest, ButtonPaintsTealOnlyWhileHighlighted) {
  auto button = MCButton::create({0, 0, 100, 40});
  // The top byte is alpha, so 0 means nothing is painted while the button is not highlighted.
  EXPECT_EQ(pixelAt(renderView(*button), 50, 20) >> 24, 0u);
  button->setHighlighted(true);
  // While highlighted, the centre pixel is fully opaque teal.
  EXPECT_EQ(pixelAt(renderView(*button), 50, 20), 0xFF31B1A4u);
  button->setHighlighted(false);
  EXPECT_EQ(pixelAt(renderView(*button), 50, 20) >> 24, 0u);
}

TEST_F(BadgesTest, StrokeLabelOutlinesThenFillsAndKeepsItsSettings) {
  auto label = std::make_shared<StrokeLabel>(gfx::Rect(0, 0, 80, 30));
  label->setText("广告");
  label->setFont(gfx::Font::boldSystemFont(20));
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setTextColor(gfx::Color::white());
  label->setShadowColor(gfx::Color::black());
  label->setShadowOffset({1, 1});
  label->setBackgroundColor(gfx::Color::fromRGBA8(255, 0, 0));
  const gfx::Image image = renderView(*label);
  EXPECT_EQ(label->textColor(), gfx::Color::white());
  EXPECT_EQ(label->shadowOffset(), gfx::Size(1, 1));
  // Both the white fill and the dark outline reach the picture.
  bool white = false, dark = false;
  for (int y = 0; y < image.pixelHeight(); ++y) {
    for (int x = 0; x < image.pixelWidth(); ++x) {
      const uint32_t p = image.pixels()[y * (image.strideBytes() / 4) + x];
      // Red is taken from bits 16 to 23 and green from bits 8 to 15. Requiring a high green for
      // white and a low green for dark keeps the red background from counting as either.
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
      if (r > 240 && g > 240) white = true;
      if (r < 140 && g < 40) dark = true;
    }
  }
  EXPECT_TRUE(white);
  EXPECT_TRUE(dark);
}

}  // namespace
