/*
 * Gives the older pages their title label and navigation bar background. Both helpers act on the
 * page's navigation item or navigation controller.
 */
#include "OlderPanels/Rewards/OlderPageLook.h"

#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

void setOlderPageTitle(ui::ViewController& page, const std::string& key, double width) {
  auto title = makePageTitleLabel(base::Bundle::localizedString(key));
  title->setFrame({0, 0, width, 34});
  title->setFont(gfx::Font::boldSystemFont(22));
  title->setTextColor(gfx::Color::white());
  title->setTextAlignment(gfx::TextAlignment::Center);
  title->setBackgroundColor(gfx::Color::clear());
  page.navigationItem().setTitleView(title);
}

void setOlderPageNavBar(ui::ViewController& page, const std::string& imageName) {
  auto nav = page.navigationController();
  if (!nav) return;
  auto image = UIImageEx::imageNamed(imageName);
  // A missing image leaves the bar's current background in place.
  if (image.isEmpty()) return;
  // The one-point caps keep the image's edges while its middle stretches to the bar's size.
  nav->navigationBar()->setBackgroundImage(image.stretchable(1, 1));
}
