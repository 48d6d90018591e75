#pragma once
// The look the drawer edition's pages share: the bold white title label of a given width
// and the bar background "navbar_v3" stretched from one-point caps.
#include <memory>
#include <string>

namespace ui {
class Label;
class NavigationBar;
class ViewController;
}  // namespace ui

// The application's display name (the title of the drawer pages' alerts).
std::string appDisplayName();

std::shared_ptr<ui::Label> makeDrawerTitleLabel(const std::string& text, double width);
// On the page's navigation bar (nothing while the page has none).
void setDrawerNavBarBackground(ui::ViewController& page);
void setDrawerNavBarBackground(ui::NavigationBar& bar);
