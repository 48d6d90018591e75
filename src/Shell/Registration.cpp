#include "Shell/Registration.h"

#include "OlderPanels/AppWall/GameCenterViewController.h"
#include "OlderPanels/Fonts/ResManagerViewController.h"
#include "Drawer/DrawerPages.h"
#include "Drawer/XRBookShelfViewController.h"
#include "Drawer/Stores/OL/OLBookStoreViewController.h"
#include "Drawer/Stores/XR/XRBookStoreViewController.h"
#include "OlderPanels/Gallery/QGBookGallery.h"
#include "OlderPanels/Rewards/PointManageViewController.h"
#include "OnlineSources/VQOnlineParser.h"
#include "OnlineSources/YSOnlineParser.h"
#include "OnlineSources/ZSOnlineParser.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/XRBook.h"
#include "ReadCore/Parsers/JWOnlineBookParser.h"
#include "Reader/XRReadingViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/OLWebViewController.h"
#include "Shell/TutoriaViewController.h"
#include "Shell/XRAboutViewController.h"
#include "Shelf/HVZBookShelfVC.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Network/WebPageFetcher.h"
#include "Utilites/Network/XROnlineParmManager.h"
#include "base/Log.h"
#include "net/Reachability.h"
#include "ui/Device.h"
#include "svc/Analytics.h"
#include "ui/WebView.h"

namespace {

// The welcome tutorial as the drawer shelf presents it at its first use: its enter button hands
// the page to the shelf, which closes it.
class FirstUseTutorial : public TutoriaViewController, public TutoriaViewControllerDelegate {
 public:
  explicit FirstUseTutorial(DrawerPages::ExitHandler onExit) : onExit_(std::move(onExit)) {}
  void loadView() override {
    TutoriaViewController::loadView();
    setDelegate(std::static_pointer_cast<FirstUseTutorial>(sharedController()));
  }
  void exitTutoriaClick(TutoriaViewController& page) override {
    if (onExit_) onExit_(page);
  }

 private:
  DrawerPages::ExitHandler onExit_;
};

// How a caller shows the in-app web page: pushed on its navigation stack (else presented), with
// the share button, with the house ad it stands for.
struct WebPageOptions {
  bool push = false;
  bool share = false;
  std::shared_ptr<VQAdvertiseApp> app = nullptr;
};

std::shared_ptr<ui::ViewController> makeWebPage(const std::string& url, const std::string& title,
                                                const WebPageOptions& options) {
  auto page = std::make_shared<OLWebViewController>(url);
  page->setNavTitle(title);
  page->setBPush(options.push);
  page->setBShare(options.share);
  page->setApp(options.app);
  return page;
}

// The slots that make a page of an address and a title.
std::function<std::shared_ptr<ui::ViewController>(const std::string&, const std::string&)> webPages(
    WebPageOptions options) {
  return [options](const std::string& url, const std::string& title) { return makeWebPage(url, title, options); };
}

}  // namespace

void registerImplementations() {
  JWNetworkStatusManagement::setStatusReader([]() -> uint32_t {
    auto app = AppDelegate::shareApplicationDelegate();
    if (app && app->hostReach()) return static_cast<uint32_t>(app->hostReach()->currentStatus());
    return static_cast<uint32_t>(net::Reachability::forcedStatus().value_or(net::Reachability::interfaceStatus()));
  });
  ToolUtility::setOnlineParameterReader([](const std::string& key) { return svc::Analytics::getConfigParams(key); });
  ReadConfigManager::setPadIdiomReader(
      [] { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; });
  XRBook::setImageLookup([](const std::string& name) { return JWImageCacheManager::manager().imageWithName(name); });
  JWBookManager::setAppCenterIconURLProvider([] { return XROnlineParmManager::shareManager().getAppCenterIconURL(); });
  ui::WebView::setSharedFetcher(std::make_shared<WebPageFetcher>());
  JWOnlineBookParser::setParsers([] { return VQOnlineParser::onlineParser(); },
                                 [] { return ZSOnlineParser::onlineParser(); });
  JWOnlineBookParser::setYSParser([] { return YSOnlineParser::onlineParser(); });
  JWOnlineBookParser::setYSDestroy([] { YSOnlineParser::destroy(); });
  // The in-app web page: presented from the reading screen and the shelf tab, pushed from the
  // drawer's pages, pushed with sharing and its house ad from the app wall.
  XRReadingViewController::setWebPageFactory(webPages({}));
  GameCenterViewController::setWebPageFactory(
      [](const std::string& url, const std::string& title, const std::shared_ptr<VQAdvertiseApp>& app) {
        return makeWebPage(url, title, {.push = true, .share = true, .app = app});
      });
  // The drawer edition's pages from the shell and its grid shelf; its stores and font manager
  // come with their own screens (plain pages until then).
  DrawerPages::setAboutPage(
      [] { return std::static_pointer_cast<ui::ViewController>(std::make_shared<XRAboutViewController>()); });
  DrawerPages::setTutorialPage([] {
    auto page = std::make_shared<TutoriaViewController>();
    page->setBPush(true);
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  DrawerPages::setFirstUseTutorialPage([](DrawerPages::ExitHandler onExit) {
    return std::static_pointer_cast<ui::ViewController>(std::make_shared<FirstUseTutorial>(std::move(onExit)));
  });
  DrawerPages::setWebPage(webPages({.push = true}));
  DrawerPages::setAppWallPage(
      [] { return std::static_pointer_cast<ui::ViewController>(std::make_shared<GameCenterViewController>()); });
  DrawerPages::setReadingPage(
      [](const std::shared_ptr<XRBook>& book) {
        auto page = XRReadingViewController::create(*book);
        page->setBPush(false);  // it dismisses itself when closed
        return std::static_pointer_cast<ui::ViewController>(page);
      },
      [](ui::ViewController& page) {
        if (auto* reading = dynamic_cast<XRReadingViewController*>(&page)) reading->exitReading();
      });
  DrawerPages::setShelfPage(
      [] { return std::static_pointer_cast<ui::ViewController>(std::make_shared<XRBookShelfViewController>()); });
  // The drawer root's store: the OL store while the store is live, else the XR store without
  // its back button.
  DrawerPages::setStorePage([](bool olStore) {
    if (olStore) return std::static_pointer_cast<ui::ViewController>(std::make_shared<OLBookStoreViewController>());
    auto store = std::make_shared<XRBookStoreViewController>();
    store->setBShowBack(false);
    return std::static_pointer_cast<ui::ViewController>(store);
  });
  DrawerPages::setPointsPage(
      [] { return std::static_pointer_cast<ui::ViewController>(std::make_shared<PointManageViewController>()); });
  // The font manager, from the drawer menu's "Font manage" and the older reader's "添加字体".
  auto fontManager = [] {
    return std::static_pointer_cast<ui::ViewController>(std::make_shared<ResManagerViewController>());
  };
  DrawerPages::setFontManagerPage(fontManager);
  XRReadingViewController::setFontManagerFactory(fontManager);
  // The reading screen's gallery: the album shipped with the application in the photo browser. The
  // browser holds its gallery weakly; the reading screen keeps it while the browser shows.
  XRReadingViewController::setPhotoBrowserFactory([](const std::vector<std::string>& photoNames,
                                                     const std::string& backTitle,
                                                     std::function<void()> willDisappear) {
    auto gallery = std::make_shared<QGBookGallery>(!photoNames.empty() && photoNames.front() == "1_1");
    gallery->willDisappear = std::move(willDisappear);
    return XRReadingViewController::PhotoBrowserPage{
        std::static_pointer_cast<ui::ViewController>(gallery->makeBrowser(backTitle)), gallery};
  });
  HVZBookShelfVC::setWebPageFactory(webPages({}));
}

void unregisterImplementations() {
  JWNetworkStatusManagement::setStatusReader(nullptr);
  ToolUtility::setOnlineParameterReader(nullptr);
  ReadConfigManager::setPadIdiomReader(nullptr);
  XRBook::setImageLookup(nullptr);
  JWBookManager::setAppCenterIconURLProvider(nullptr);
  ui::WebView::setSharedFetcher(nullptr);
  JWOnlineBookParser::resetRegistrations();
  XRReadingViewController::setWebPageFactory(nullptr);
  GameCenterViewController::setWebPageFactory(nullptr);
  DrawerPages::setAboutPage(nullptr);
  DrawerPages::setTutorialPage(nullptr);
  DrawerPages::setFirstUseTutorialPage(nullptr);
  DrawerPages::setWebPage(nullptr);
  DrawerPages::setAppWallPage(nullptr);
  DrawerPages::setReadingPage(nullptr, nullptr);
  DrawerPages::setShelfPage(nullptr);
  DrawerPages::setStorePage(nullptr);
  DrawerPages::setPointsPage(nullptr);
  DrawerPages::setFontManagerPage(nullptr);
  XRReadingViewController::setFontManagerFactory(nullptr);
  XRReadingViewController::setPhotoBrowserFactory(nullptr);
  HVZBookShelfVC::setWebPageFactory(nullptr);
}
