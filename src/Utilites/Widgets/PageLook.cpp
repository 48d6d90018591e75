/*
 * Holds shared helpers for the common page look: a bold white centred title label in the
 * navigation item, a content frame below the top bars, a stretched bar background, and reusable
 * table rows.
 */
#include "Utilites/Widgets/PageLook.h"

#include <algorithm>

#include "Utilites/UIImageEx.h"
#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

std::shared_ptr<ui::Label> makePageTitleLabel(const std::string& text, const PageTitleStyle& style) {
  // The label is always 34 high; its width and font size come from style.
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, style.width, 34));
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::white());
  label->setFont(gfx::Font::boldSystemFont(style.fontSize));
  label->setAdjustsFontSizeToFitWidth(style.shrinkToFit);
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setText(text);
  return label;
}

void setPageTitle(ui::ViewController& page, const std::string& text, const PageTitleStyle& style) {
  page.navigationItem().setTitleView(makePageTitleLabel(text, style));
}

std::string pageTitle(ui::ViewController& page) {
  auto label = std::dynamic_pointer_cast<ui::Label>(page.navigationItem().titleView());
  // Returns an empty string when the title view is missing or is not a label.
  return label ? label->text() : std::string();
}

gfx::Rect pageContentFrame(const gfx::Rect& bounds) {
  // The height never goes negative: a bounds height smaller than kPageTopBars gives 0.
  return {0, kPageTopBars, bounds.width(), std::max(0.0, bounds.height() - kPageTopBars)};
}

void setPageNavBarBackground(ui::NavigationBar& bar, const std::string& imageName) {
  auto image = UIImageEx::imageNamed(imageName);
  // Leaves the bar unchanged when the image cannot be found or is empty.
  if (!image.isEmpty()) bar.setBackgroundImage(image.stretchable(1, 1));
}

void setPageNavBarBackground(ui::ViewController& page, const std::string& imageName) {
  // A page outside a navigation controller is left unchanged.
  if (auto nav = page.navigationController()) setPageNavBarBackground(*nav->navigationBar(), imageName);
}

std::shared_ptr<ui::TableViewCell> dequeuePageRow(ui::TableView& tableView, const std::string& reuseIdentifier,
                                                  double rowHeight) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setBackgroundColor(gfx::Color::white());
    // A new cell gets the table's width and the row height, and is laid out at once so its content
    // view has a frame before rows are added.
    cell->setFrame({0, 0, tableView.bounds().width(), rowHeight});
    cell->layoutIfNeeded();
  }
  auto content = cell->contentView();
  // Iterates over a copy, because removing subviews changes the list. This clears content left by
  // the cell's previous use.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(content->subviews())) sub->removeFromSuperview();
  return cell;
}

std::shared_ptr<ui::Label> makePageRowLabel(const gfx::Rect& frame, gfx::TextAlignment alignment) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setBackgroundColor(gfx::Color::clear());
  label->setFont(gfx::Font::systemFont(16));
  label->setTextColor(gfx::Color::black());
  label->setTextAlignment(alignment);
  return label;
}
