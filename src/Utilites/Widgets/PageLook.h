#pragma once
// The look the pages of every edition share: a centred white bold title label 34 points high
// for the navigation item, and a bar background image stretched from one-point caps on the
// page's navigation bar ("hzv_nav_back" unless the edition names its own). The navigation bar
// and the status bar lie over the top of every page's view, so page content starts below them.
#include <memory>
#include <string>

#include "gfx/Geometry.h"

#include "gfx/Font.h"

namespace ui {
class Label;
class NavigationBar;
class TableView;
class TableViewCell;
class ViewController;
}  // namespace ui

// The height of the status bar and the navigation bar over the top of a page.
constexpr double kPageTopBars = 64;

// The title's size: 22 points in 100, 200 or 280 points on most pages; 20 in 200, shrunk to fit,
// on the store's; 16 in 200, shrunk to fit, on the shelf tab's.
struct PageTitleStyle {
  double fontSize = 22;
  double width = 100;
  bool shrinkToFit = false;
};

std::shared_ptr<ui::Label> makePageTitleLabel(const std::string& text, const PageTitleStyle& style = {});
// That label as the page's title view.
void setPageTitle(ui::ViewController& page, const std::string& text, const PageTitleStyle& style = {});
// The text of the page's title label; empty without one.
std::string pageTitle(ui::ViewController& page);
// The frame below the bars inside a page's root view of `bounds`.
gfx::Rect pageContentFrame(const gfx::Rect& bounds);
// The image `imageName` with one-point caps as the bar's background; nothing when the image is
// missing, or while the page has no navigation controller.
void setPageNavBarBackground(ui::NavigationBar& bar, const std::string& imageName);
void setPageNavBarBackground(ui::ViewController& page, const std::string& imageName = "hzv_nav_back");

// The rows of the pages' info tables: a reused cell, or a new white one of the default style
// sized like a row (so labels are placed against the real width), with its content view
// emptied; and the clear, black, 16-point labels put on them.
std::shared_ptr<ui::TableViewCell> dequeuePageRow(ui::TableView& tableView, const std::string& reuseIdentifier,
                                                  double rowHeight);
std::shared_ptr<ui::Label> makePageRowLabel(const gfx::Rect& frame, gfx::TextAlignment alignment);
