#pragma once
// The look of the older pages (points, app wall, invitations): a white bold 22-point title
// of a localized key in a label `width` x 34 points wide, and a navigation bar background
// image stretched with one-point caps. Nothing while the page has no navigation controller.
#include <string>

namespace ui {
class ViewController;
}

void setOlderPageTitle(ui::ViewController& page, const std::string& key, double width);
void setOlderPageNavBar(ui::ViewController& page, const std::string& imageName);
