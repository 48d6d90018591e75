// Leaving the reading screen, the application's life cycle, the clock and the ad hooks.
#include <ctime>

#include "Ads/XRAdShowManage.h"
#include "Ads/XRReaderAds.h"
#include "ReadCore/Config/ReadConfigManager.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/JWBookManager.h"
#include "ReadCore/Library/JWBookMark.h"
#include "ReadCore/Library/ReadBehaveManager.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/ReaderBrightView.h"
#include "Reader/XRReadingAppLink.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "Reader/TutrialReadingView.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "base/Clock.h"
#include "base/Dates.h"
#include "base/Dispatch.h"
#include "base/Hash.h"
#include "base/UserDefaults.h"
#include "gfx/Image.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/StatusBar.h"
#include "Utilites/NotificationNames.h"

namespace {

void showDisplayNameAlert(const std::string& message, const std::string& button) {
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), message, button,
                                               std::vector<std::string>{});
  alert->show();
}

}  // namespace

// ---- Leaving.

void XRReadingViewController::doBack() {
  readerapp::setShouldAutoRotateStatusBar(false);
  base::UserDefaults::standard().remove(kLastReadBookPathKey);
  if (blView_) blView_->removeFromSuperview();
  gotoBackgroundNotification();
  setEpubOriCover();
  if (timer_) timer_->invalidate();
  timer_.reset();
  closeAds();
  base::NotificationCenter::defaultCenter().post(notify::kExitReading);
  if (bPush_) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
  } else if (auto nav = navigationController()) {
    nav->dismissViewController(false);
  } else {
    dismissViewController(false);
  }
}

void XRReadingViewController::exitReading() {
  if (blView_) blView_->removeFromSuperview();
  gotoBackgroundNotification();
  setEpubOriCover();
  if (timer_) timer_->invalidate();
  timer_.reset();
  closeAds();
  dismissViewController(false);
}

void XRReadingViewController::gotoBackgroundNotification() {
  session_->save();
  if (isViewLoaded()) unloadAllTextView();
  session_->pauseClock();
}

void XRReadingViewController::gotoForgegroundNotification() {
  if (isViewLoaded() && session_->reader()) loadAllTextView();
  XRAdShowManage::shareManage().updateAdRemoveInfo();
  session_->resumeClock();
}

void XRReadingViewController::setEpubOriCover() {
  if (!session_->reader()) return;
  auto& library = JWBookManager::manager();
  auto first = library.bookAtIndex(0);
  if (!first || base::fnv1a64(first->bookPath()) != base::fnv1a64(session_->book()->bookPath()) ||
      first->bookType() != 1)
    return;
  auto& images = JWImageCacheManager::manager();
  if (images.imageWithName(first->bookThumb())) return;
  auto cover = session_->reader()->getCoverPath();
  if (!cover || cover->size() < 11) return;
  gfx::Image image = gfx::Image::fromFile(*cover);
  if (!image) return;
  const std::string name = base::hashString(*cover);
  images.cacheImage(image, name);
  first->setBookThumb(name);
  library.updateBookInfoAtIndex(*first, 0);
}

void XRReadingViewController::viewDidAppear(bool) {
  ui::StatusBar::shared().setStyle(ReadConfigManager::sharManager().isNeightMode() ? ui::StatusBarStyle::LightContent
                                                                                   : ui::StatusBarStyle::Default);
  configNavigationBar();
  ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::Fade);
  // Shown now: the presentation put the screen above the overlay added while it loaded.
  raiseBrightView();
}

// ---- Network and downloads.

void XRReadingViewController::networkDisconnected() {
  showDisplayNameAlert(base::Bundle::localizedString("Your network is disconnected."),
                       base::Bundle::localizedString("I See"));
  if (ToolUtility::bReadingNativeScreenAd()) {
    unloadInterstitialAd();
    XRReaderAds::resetTailAds();
  } else {
    unloadScreenAd();
  }
}

void XRReadingViewController::networkConnected() {
  // Network B's tail ads come back only with the native chapter-change ads.
  if (ToolUtility::bReadingNativeScreenAd()) {
    setVQNativeAds();
    prepareInterstitialAd();
    requestTailAds();
  } else {
    prepareScreenAd();
  }
}

void XRReadingViewController::showNoNetworkAlert() {
  if (!session_->book()->isOnlineBook()) return;
  std::weak_ptr<XRReadingViewController> weak = self();
  base::async(base::Queue::Default, [weak] {
    if (JWNetworkStatusManagement::shareManager().networkStatus() != 0) return;
    base::async(base::Queue::Main, [weak] {
      if (!weak.lock()) return;
      showDisplayNameAlert(base::Bundle::localizedString("no network"), base::Bundle::localizedString("OK"));
    });
  });
}

void XRReadingViewController::ysStartSwaping() {
  bOnlineBookDownloading_ = true;
  startAnimation();
}

void XRReadingViewController::ysFinishedSwaping() {
  bOnlineBookDownloading_ = false;
  stopAnimation();
}

void XRReadingViewController::checkOnlineBookUpdateFinished() { makeTitles(); }

void XRReadingViewController::firstPageNoti() { showToast(kFirstPageToast); }

void XRReadingViewController::lastPageNoti() {
  // An empty next slot while the book goes on (the page is still being prepared) shows nothing.
  bool noMoreChapter = false;
  if (!session_->reader() || !session_->reader()->isRealTail(&noMoreChapter)) return JWAnimationView::stopAnimation();
  showToast(session_->book()->isOnlineBook() && !noMoreChapter ? kNoCacheToast : kLastPageToast);
}

// ---- Clock.

std::string XRReadingViewController::curTimeString() const {
  // The day period is the locale's ("下午 11:25" in Chinese).
  return base::formatDate(base::Clock::wallNow(), clock24_ ? "HH:mm" : "a hh:mm");
}

void XRReadingViewController::updateTimer() {
  const std::string t = curTimeString();
  for (const auto& page : {ring_.current(), ring_.prev(), ring_.next()}) {
    if (page) page->setCurTime(t);
  }
  turn_->setTime(t);
}

void XRReadingViewController::showTotrial() {
  auto& defaults = base::UserDefaults::standard();
  if (!defaults.boolForKey("firshRead")) return;
  auto tutorial = TutrialReadingView::create(view()->bounds());
  view()->addSubview(tutorial);
  defaults.setBool("firshRead", false);
}

// ---- The chapter clock's part of a chapter change (the ad hooks are in XRReadingViewControllerAds.cpp).

void XRReadingViewController::showScreenAd() { session_->recordCurrentChapter(); }
