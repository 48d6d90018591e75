/*
 * Shows the rights page as a full-size web view loaded from a bundled HTML resource, with a
 * localized title and a back item that pops the page. loadView builds the view and keeps the web
 * view in web_, and viewDidLoad sets up the navigation item.
 */
#include "Shell/CopyRightViewController.h"

#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

std::shared_ptr<ui::WebView> CopyRightViewController::webView() const { return web_; }

void CopyRightViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(gfx::Color::white());
  auto web = std::make_shared<ui::WebView>(pageContentFrame(root->bounds()));
  web->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // A missing resource leaves the page empty.
  if (auto path = base::Bundle::pathForResource("mianze", "html")) web->loadUrl("file://" + path->string());
  root->addSubview(web);
  web_ = web;
}

void CopyRightViewController::viewDidLoad() {
  // Weak capture, so the back item's stored closure does not keep the page alive.
  std::weak_ptr<CopyRightViewController> weak = std::static_pointer_cast<CopyRightViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  navigationItem().setTitleView(makePageTitleLabel(base::Bundle::localizedString("Copyright")));
}

// Restyles the navigation bar each time the page is about to show.
void CopyRightViewController::viewWillAppear(bool) { setPageNavBarBackground(*this); }

void CopyRightViewController::doBack() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

std::string CopyRightViewController::htmlString() {
  return "<html><head><meta charset=\"utf-8\"></head><body><h3 align=\"center\">版权申明</h3></body></html>";
}
