/*
 * Runs the in-app web page. loadView builds a content holder below the bars with the web view in
 * it, clears one domain's cookies and starts the load. viewDidLoad sets the back button, the title
 * and, with bShare on, the Share button; it also derives the share texts from the house ad and
 * shows the shared busy indicator, which the first finished load or a reported failure stops.
 * Share opens either the target sheet or the WeChatStringView editor over the content; the right
 * bar items stay disabled until the editor reports back through its delegate methods.
 */
#include "Shell/OLWebViewController.h"

#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "Utilites/Widgets/PageLook.h"
#include "base/Bundle.h"
#include "base/Settings.h"
#include "gfx/Font.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

// The outside site whose cookies the page clears before it loads.
constexpr const char* kCookieDomainKey = "web_cookie_domain";
constexpr const char* kDefaultCookieDomain = ".pelmaro.example.org";

}  // namespace

OLWebViewController::OLWebViewController(std::string url) : requestURL_(std::move(url)) {}

OLWebViewController::~OLWebViewController() {
  // On teardown the busy indicator is stopped only if it still belongs to this page, and the share
  // editor is taken off screen.
  stopOwnBusy();
  if (wechatView_) wechatView_->removeFromSuperview();
}

void OLWebViewController::showBusy() {
  // The indicator is shared and drawn over the content holder; busyShown_ records that this page
  // started it.
  JWAnimationView::animationWithMessage(std::nullopt, *contentView_, false, false, 0);
  busyShown_ = true;
}

void OLWebViewController::stopOwnBusy() {
  // The shared busy indicator is stopped only while it is still this page's.
  if (!busyShown_ || finishedOnce_) return;
  busyShown_ = false;
  if (auto panel = JWAnimationView::current(); panel && contentView_ && panel->isDescendantOf(contentView_.get()))
    JWAnimationView::stopAnimation();
}

std::shared_ptr<ui::WebView> OLWebViewController::webView() const { return webView_.lock(); }

void OLWebViewController::loadView() {
  ui::ViewController::loadView();
  auto root = view();
  root->setBackgroundColor(gfx::Color::white());
  // The page's content below the bars: the web view, and the share editor over it.
  auto holder = std::make_shared<ui::View>(pageContentFrame(root->bounds()));
  holder->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  root->addSubview(holder);
  contentView_ = holder;
  // The web view fills the holder and resizes with it. The page keeps it only weakly, so webView()
  // returns null once it is gone.
  auto web = std::make_shared<ui::WebView>(holder->bounds());
  web->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  web->setScalesPageToFit(true);
  web->setDelegate(
      std::static_pointer_cast<ui::WebViewDelegate>(std::static_pointer_cast<OLWebViewController>(sharedController())));
  // The cookies go before the first request, so it cannot carry them.
  removeCooki();
  web->loadUrl(requestURL_);
  webView_ = web;
  holder->addSubview(web);
}

void OLWebViewController::viewDidLoad() {
  std::weak_ptr<OLWebViewController> weak = std::static_pointer_cast<OLWebViewController>(sharedController());
  ToolUtility::setLeftBackNavItem(*this, [weak] {
    if (auto page = weak.lock()) page->doBack();
  });
  setPageNavBarBackground(*this);
  navigationItem().setTitleView(makePageTitleLabel(navTitle_));
  if (bShare_) setRightButton();

  const std::string* title = nullptr;
  const std::string* content = nullptr;
  if (app_) {
    // The share title prefers the ad's non-empty extInfo1 over its name. The content takes a
    // non-empty extInfo2, else kDefaultShareContent. Without an ad, the title stays empty.
    title = app_->extInfo1() && !app_->extInfo1()->empty() ? &*app_->extInfo1() : &app_->name();
    if (app_->extInfo2() && !app_->extInfo2()->empty()) content = &*app_->extInfo2();
  }
  shareTitle_ = title ? *title : std::string();
  shareContent_ = content ? *content : std::string(kDefaultShareContent);

  showBusy();
}

void OLWebViewController::viewWillAppear(bool) { setPageNavBarBackground(*this); }

void OLWebViewController::removeCooki() {
  // A configured value replaces the default domain; an empty value skips cookie removal.
  const std::string domain = base::Settings::string(kCookieDomainKey, kDefaultCookieDomain);
  if (!domain.empty()) ui::WebView::deleteCookiesForDomain(domain);
}

void OLWebViewController::webViewDidFinishLoad(ui::WebView&) {
  // Only the first finished load stops the indicator; later loads in the same page leave it alone.
  if (finishedOnce_) return;
  finishedOnce_ = true;
  JWAnimationView::stopAnimation();
}

void OLWebViewController::webViewDidFailLoadWithError(ui::WebView&, const std::string& error) {
  // A load replaced by a newer one, or stopped as the page goes, is no failure to report.
  if (error == "cancelled" || finishedOnce_) return;
  stopOwnBusy();
  std::weak_ptr<OLWebViewController> weak = std::static_pointer_cast<OLWebViewController>(sharedController());
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), kLoadFailedMessage,
                                               "取消", std::vector<std::string>{"重试"});
  alert->otherAction = [weak](int) {
    auto page = weak.lock();
    // The retry does nothing once the page is gone or off screen. Otherwise it shows the indicator
    // again and reloads, and a further failure brings this alert back.
    if (!page || !page->isViewLoaded() || !page->view()->window()) return;
    if (auto web = page->webView()) {
      page->showBusy();
      web->reload();
    }
  };
  alert->show();
}

void OLWebViewController::doBack() {
  auto nav = navigationController();
  if (!nav) return;
  // Pushed, the page pops. Presented, the navigation controller's presenter dismisses it, or the
  // controller dismisses itself when it has no presenter.
  if (bPush_) {
    nav->popViewControllerAnimated(true);
    return;
  }
  if (auto presenter = nav->presentingViewController()) {
    presenter->dismissViewController(true);
  } else {
    nav->dismissViewController(true);
  }
}

// ------------------------------------------------------------------------------- share

void OLWebViewController::setRightButton() {
  auto button = ui::Button::create(ui::ButtonType::Custom);
  button->setBackgroundColor(gfx::Color::clear());
  button->setBounds(gfx::Rect(0, 0, 60, 30));
  button->setTitle(base::Bundle::localizedString("Share"), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
  button->setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateHighlighted);
  button->setTitleColor(gfx::Color::white().withAlpha(0.7), ui::ControlStateDisabled);
  button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
  std::weak_ptr<OLWebViewController> weak = std::static_pointer_cast<OLWebViewController>(sharedController());
  button->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto page = weak.lock()) page->doShare();
  });
  auto item = ui::BarButtonItem::withCustomView(button);
  // From system 7.0, a negative fixed space of 10 points goes before the button, moving it toward
  // the bar's edge. Older systems get the button alone.
  if (ui::Device::current().systemVersionNumber() >= 7.0) {
    navigationItem().setRightBarButtonItems({ui::BarButtonItem::fixedSpace(-10), item});
  } else {
    navigationItem().setRightBarButtonItem(item);
  }
}

void OLWebViewController::setRightItemsEnabled(bool on) {
  for (const auto& item : navigationItem().rightBarButtonItems()) {
    item->setEnabled(on);
    // Both the bar item and its custom button are switched, since the button is what takes the
    // taps.
    if (auto control = std::dynamic_pointer_cast<ui::Control>(item->customView())) control->setEnabled(on);
  }
}

void OLWebViewController::doShare() {
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), "分享的数据想装B吗？",
                                               "不想", std::vector<std::string>{"想装B"});
  std::weak_ptr<OLWebViewController> weak = std::static_pointer_cast<OLWebViewController>(sharedController());
  // The cancel button skips editing and goes straight to the target sheet; the other button opens
  // the editor.
  alert->cancelAction = [weak] {
    if (auto page = weak.lock()) page->showTargetSheet();
  };
  alert->otherAction = [weak](int) {
    if (auto page = weak.lock()) page->openEditor();
  };
  alert->show();
}

void OLWebViewController::openEditor() {
  // An editor that is still open is dismissed and dropped first, so the page holds at most one.
  if (wechatView_) {
    wechatView_->doDismiss();
    wechatView_.reset();
  }
  auto editor = WeChatStringView::create(contentView_->bounds());
  editor->setDelegate(std::static_pointer_cast<WeChatStringViewDelegate>(
      std::static_pointer_cast<OLWebViewController>(sharedController())));
  wechatView_ = editor;
  editor->showInView(*contentView_,
                     shareTitle_.empty() && !app_ ? std::nullopt : std::optional<std::string>(shareTitle_),
                     shareContent_);
  // Share stays disabled while the editor shows; either editor callback turns it back on.
  setRightItemsEnabled(false);
}

void OLWebViewController::showTargetSheet() {
  auto sheet = std::make_shared<ui::ActionSheet>(base::Bundle::infoString("CFBundleDisplayName"),
                                                 base::Bundle::localizedString("Cancel"),
                                                 std::vector<std::string>{"微信朋友圈", "微信告诉朋友"});
  std::weak_ptr<OLWebViewController> weak = std::static_pointer_cast<OLWebViewController>(sharedController());
  sheet->clickedButtonAtIndex = [weak](int index) {
    if (auto page = weak.lock()) page->actionSheetClickedButtonAtIndex(index);
  };
  auto nav = navigationController();
  // The sheet goes on the navigation controller's view when there is one, so it covers the bars
  // too.
  sheet->showInView(nav ? nav->view().get() : view().get());
}

void OLWebViewController::actionSheetClickedButtonAtIndex(int) {
  // There is no share service: the cover and the link are looked up and nothing is sent.
  if (!app_) return;
  (void)JWImageCacheManager::manager().imageWithName(app_->getImgCacheName());
  (void)app_->appURL();
}

void OLWebViewController::wechatStringViewDismiss() {
  wechatView_.reset();
  setRightItemsEnabled(true);
}

void OLWebViewController::wechatStringViewDismissWithTitle(const std::string& title, const std::string& content) {
  // The edited texts replace the derived ones, so the next editor opens with them.
  shareTitle_ = title;
  shareContent_ = content;
  showTargetSheet();
  setRightItemsEnabled(true);
}
