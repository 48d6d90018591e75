// The controller a view belongs to, and a button's image laid above its title.
#include <gtest/gtest.h>

#include "Utilites/Widgets/UIButtonExt.h"
#include "Utilites/Widgets/UIViewExt.h"
#include "gfx/FontRegistry.h"
#include "ui/testing/Harness.h"
#include "support/IsolatedFontSet.h"

namespace {

class ViewExtTest : public ui::testing::UITest {};

TEST_F(ViewExtTest, BelongViewControllerLooksFromTheSuperviewUp) {
  auto outer = std::make_shared<ui::ViewController>();
  auto inner = std::make_shared<ui::ViewController>();
  outer->addChildViewController(inner);
  outer->view()->addSubview(inner->view());
  auto strip = std::make_shared<ui::View>(gfx::Rect(0, 0, 10, 10));
  inner->view()->addSubview(strip);

  // The strip lies inside the inner controller's view, so it belongs to the inner controller.
  EXPECT_EQ(UIViewExt::belongViewController(*strip), inner);
  // A controller's own root view belongs to the controller around it.
  EXPECT_EQ(UIViewExt::belongViewController(*inner->view()), outer);
  // The outer controller's root view has no controller around it, and a view with no superview
  // finds none either.
  EXPECT_EQ(UIViewExt::belongViewController(*outer->view()), nullptr);
  EXPECT_EQ(UIViewExt::belongViewController(ui::View()), nullptr);
}

TEST_F(ViewExtTest, VerticalImageAndTitlePutsTheImageAboveTheTitle) {
  auto button = ui::Button::create();
  button->setFrame({0, 0, 60, 60});
  // A 20 by 20 image at scale 2.
  button->setImage(gfx::Image::withColor(gfx::Color::black(), {20, 20}, 2));
  button->setTitle("目录");
  button->setTitleFont(gfx::Font::systemFont(12));
  // Layout comes first, so the sizes measured here are the ones the helper reads.
  button->layoutIfNeeded();
  const gfx::Size image = button->imageView()->frame().size;
  const gfx::Size title = button->titleLabel()->frame().size;
  UIButtonExt::verticalImageAndTitle(*button, 4);
  // With a 4-point gap, the image moves up by the title's height plus 4 and the title moves down
  // by the image's height plus 4; each side inset cancels the other element's width.
  const double total = image.height + title.height + 4;
  EXPECT_EQ(button->imageEdgeInsets(), gfx::EdgeInsets(-(total - image.height), 0, 0, -title.width));
  EXPECT_EQ(button->titleEdgeInsets(), gfx::EdgeInsets(0, -image.width, -(total - title.height), 0));
  button->layoutIfNeeded();
  // The image's bottom must not pass the title's top; 1e-6 absorbs floating-point rounding.
  EXPECT_LE(button->imageView()->frame().maxY(), button->titleLabel()->frame().minY() + 1e-6);
}

}  // namespace
