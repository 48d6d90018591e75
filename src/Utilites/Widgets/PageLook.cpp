#include "Utilites/Widgets/PageLook.h"

#include <algorithm>

#include "Utilites/Widgets/UINavigationBarOverlay.h"
#include "gfx/Font.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

std::shared_ptr<ui::Label> makePageTitleLabel(const std::string& text) {
  auto label = std::make_shared<ui::Label>(gfx::Rect(0, 0, 100, 34));
  label->setBackgroundColor(gfx::Color::clear());
  label->setTextColor(gfx::Color::white());
  label->setFont(gfx::Font::boldSystemFont(22));
  label->setTextAlignment(gfx::TextAlignment::Center);
  label->setText(text);
  return label;
}

gfx::Rect pageContentFrame(const gfx::Rect& bounds) {
  return {0, kPageTopBars, bounds.width(), std::max(0.0, bounds.height() - kPageTopBars)};
}

void setPageNavBarBackground(ui::ViewController& page) {
  auto nav = page.navigationController();
  if (!nav) return;
  auto image = UINavigationBarOverlay::navigationBackImage();
  if (image.isEmpty()) return;
  nav->navigationBar()->setBackgroundImage(image);
}

std::shared_ptr<ui::TableViewCell> dequeuePageRow(ui::TableView& tableView, const std::string& reuseIdentifier,
                                                  double rowHeight) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifier);
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuseIdentifier);
    cell->setBackgroundColor(gfx::Color::white());
    cell->setFrame({0, 0, tableView.bounds().width(), rowHeight});
    cell->layoutIfNeeded();
  }
  auto content = cell->contentView();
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
