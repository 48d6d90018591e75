#pragma once
// The look the small pages of the application share: a centred white bold title label
// (0, 0, 100, 34; 22 points) for the navigation item, and the bar background "hzv_nav_back"
// with one-point caps on the page's navigation controller. The navigation bar and the status
// bar lie over the top of every page's view, so page content starts below them.
#include <memory>
#include <string>

#include "gfx/Geometry.h"

#include "gfx/Font.h"

namespace ui {
class Label;
class TableView;
class TableViewCell;
class ViewController;
}  // namespace ui

// The height of the status bar and the navigation bar over the top of a page.
constexpr double kPageTopBars = 64;

std::shared_ptr<ui::Label> makePageTitleLabel(const std::string& text);
// The frame below the bars inside a page's root view of `bounds`.
gfx::Rect pageContentFrame(const gfx::Rect& bounds);
// Nothing while the page has no navigation controller.
void setPageNavBarBackground(ui::ViewController& page);

// The rows of the pages' info tables: a reused cell, or a new white one of the default style
// sized like a row (so labels are placed against the real width), with its content view
// emptied; and the clear, black, 16-point labels put on them.
std::shared_ptr<ui::TableViewCell> dequeuePageRow(ui::TableView& tableView, const std::string& reuseIdentifier,
                                                  double rowHeight);
std::shared_ptr<ui::Label> makePageRowLabel(const gfx::Rect& frame, gfx::TextAlignment alignment);
