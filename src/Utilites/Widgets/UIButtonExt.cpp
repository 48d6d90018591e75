/*
 * Moves a button's image above its title through negative edge insets computed from their current
 * frames.
 */
#include "Utilites/Widgets/UIButtonExt.h"

#include <cmath>

void UIButtonExt::verticalImageAndTitle(ui::Button& button, double spacing) {
  auto title = button.titleLabel();
  auto image = button.imageView();
  title->setBackgroundColor(gfx::Color::clear());
  const gfx::Size imageSize = image->frame().size;
  const gfx::Size titleSize = title->frame().size;
  const double textWidth = std::ceil(static_cast<float>(title->font().sizeOf(title->text()).width));
  const double labelWidth = titleSize.width + 0.5 < textWidth ? textWidth : titleSize.width;
  // Example: image 30 by 30, title 60 by 20, spacing 6: total 56, image top -26 and right -60,
  // title left -30 and bottom -36.
  const double total = imageSize.height + titleSize.height + spacing;
  button.setImageEdgeInsets({-(total - imageSize.height), 0, 0, -labelWidth});
  button.setTitleEdgeInsets({0, -imageSize.width, -(total - titleSize.height), 0});
}
