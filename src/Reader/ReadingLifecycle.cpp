/*
 * Carries out the reading screen's life-cycle steps against the session, the clock and a weakly
 * held host. Leaving runs a fixed order: the dimmer goes, the background steps run, then the
 * cover, clock, ads and screen. Going to the background and coming back save and pause, or reload
 * and resume, the session. The network observers, the offline alert and the download flag reach
 * the object only through weak pointers, so the object must be owned by a shared pointer before
 * `watchNetwork` or `alertIfOffline` runs.
 */
#include "Reader/ReadingLifecycle.h"

#include <vector>

#include "Ads/XRAdShowManage.h"
#include "Ads/XRReaderAds.h"
#include "ReadCore/Layout/TextReader.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/ReadingClock.h"
#include "Reader/ReadingSession.h"
#include "Reader/TutrialReadingView.h"
#include "Reader/XRReaderAdSlot.h"
#include "Reader/XRReadingAppLink.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/NotificationNames.h"
#include "Utilites/ToolUtility.h"
#include "Utilites/Widgets/JWAnimationView.h"
#include "base/Bundle.h"
#include "base/Dispatch.h"
#include "base/UserDefaults.h"
#include "ui/AlertView.h"

namespace {

// The alert is titled with the bundle's display name and has the one button only, with no other
// buttons.
void showReadingNetworkAlert(const std::string& message, const std::string& button) {
  auto alert = std::make_shared<ui::AlertView>(base::Bundle::infoString("CFBundleDisplayName"), message, button,
                                               std::vector<std::string>{});
  alert->show();
}

}  // namespace

ReadingLifecycle::ReadingLifecycle(std::shared_ptr<ReadingSession> session, std::shared_ptr<ReadingClock> clock,
                                   std::weak_ptr<Host> host)
    : session_(std::move(session)), clock_(std::move(clock)), host_(std::move(host)) {}

// ---- Leaving.

void ReadingLifecycle::leave(bool back) {
  // Without a host nothing runs, not even the save.
  auto host = host_.lock();
  if (!host) return;
  // Only a back exit turns status-bar rotation off and forgets the last book read; a close from
  // outside keeps the key.
  if (back) {
    readerapp::setShouldAutoRotateStatusBar(false);
    base::UserDefaults::standard().remove(kLastReadBookPathKey);
  }
  host->removeDimmer();
  // The position is saved and the pages unloaded before the cover is restored and the clock
  // stopped.
  toBackground();
  session_->setEpubOriCover();
  clock_->stop();
  host->closeAds();
  // Listeners hear of the exit before the screen closes.
  if (back) base::NotificationCenter::defaultCenter().post(notify::kExitReading);
  host->closeScreen(back);
}

void ReadingLifecycle::toBackground() {
  auto host = host_.lock();
  if (!host) return;
  // Saving comes first, so the position is written before the pages go.
  session_->save();
  if (host->viewLoaded()) host->unloadPages();
  session_->pauseClock();
}

void ReadingLifecycle::toForeground() {
  auto host = host_.lock();
  if (!host) return;
  // Pages are rebuilt only when the view exists and the session has a reader; the ad-removal info
  // and the clock are refreshed either way.
  if (host->viewLoaded() && session_->reader()) host->loadPages();
  XRAdShowManage::shareManage().updateAdRemoveInfo();
  session_->resumeClock();
}

// ---- Network.

void ReadingLifecycle::watchNetwork() {
  // An offline book registers no observers.
  if (!session_->book()->isOnlineBook()) return;
  auto& center = base::NotificationCenter::defaultCenter();
  // The handlers hold only a weak pointer, so the notification center does not keep the object
  // alive. Without shared ownership, `weak_from_this` is empty and every handler does nothing.
  std::weak_ptr<ReadingLifecycle> weak = weak_from_this();
  networkDownObservation_ = center.addObserver(notify::kNetworkDisconnect, nullptr, [weak](const base::Notification&) {
    if (auto me = weak.lock()) me->networkDown();
  });
  networkUpObservation_ = center.addObserver(notify::kNetworkConnect, nullptr, [weak](const base::Notification&) {
    if (auto me = weak.lock()) me->networkUp();
  });
}

void ReadingLifecycle::networkDown() {
  auto host = host_.lock();
  if (!host) return;
  showReadingNetworkAlert(base::Bundle::localizedString("Your network is disconnected."),
                          base::Bundle::localizedString("I See"));
  // The ad setting picks the path: the native setting drops the interstitial and resets the tail
  // ads, and the other drops the screen ad.
  if (ToolUtility::bReadingNativeScreenAd()) {
    host->adSlot().unloadInterstitialAd();
    XRReaderAds::resetTailAds();
  } else {
    host->adSlot().unloadScreenAd();
  }
}

void ReadingLifecycle::networkUp() {
  auto host = host_.lock();
  if (!host) return;
  // Network B's tail ads come back only with the native chapter-change ads.
  if (ToolUtility::bReadingNativeScreenAd()) {
    // The order matters: the native ads are set first, then the interstitial is prepared and the
    // tail ads requested.
    XRReaderAds::setVQNativeAds();
    host->adSlot().prepareInterstitialAd();
    XRReaderAds::requestTailAds();
  } else {
    host->adSlot().prepareScreenAd();
  }
}

void ReadingLifecycle::alertIfOffline() {
  if (!session_->book()->isOnlineBook()) return;
  std::weak_ptr<ReadingLifecycle> weak = weak_from_this();
  base::async(base::Queue::Default, [weak] {
    // A status of 0 counts as offline. The status is read on the worker queue, and the alert is
    // shown on the main queue.
    if (JWNetworkStatusManagement::shareManager().networkStatus() != 0) return;
    base::async(base::Queue::Main, [weak] {
      // If the object has gone by the time the main queue runs, no alert shows.
      if (!weak.lock()) return;
      showReadingNetworkAlert(base::Bundle::localizedString("no network"), base::Bundle::localizedString("OK"));
    });
  });
}

// ---- Downloads, the last page and the tutorial.

void ReadingLifecycle::downloadStarted() {
  // The flag changes even when the host has gone.
  downloading_ = true;
  if (auto host = host_.lock()) host->busy(true);
}

void ReadingLifecycle::downloadFinished() {
  downloading_ = false;
  if (auto host = host_.lock()) host->busy(false);
}

void ReadingLifecycle::lastPage() {
  auto host = host_.lock();
  if (!host) return;
  // An empty next slot while the book goes on (the page is still being prepared) shows nothing.
  bool noMoreChapter = false;
  // `isRealTail` fills `noMoreChapter`. With no reader, or when this is not the real tail, the
  // animation stops and no toast shows.
  if (!session_->reader() || !session_->reader()->isRealTail(&noMoreChapter)) return JWAnimationView::stopAnimation();
  // An online book with more chapters gets the no-cache toast. A book that is not online, or has
  // no more chapters, gets the last-page toast.
  host->toast(session_->book()->isOnlineBook() && !noMoreChapter ? kNoCacheToast : kLastPageToast);
}

void ReadingLifecycle::showTutorial() {
  auto host = host_.lock();
  auto& defaults = base::UserDefaults::standard();
  // The flag is cleared only after the tutorial is added, so with no host the tutorial still shows
  // on a later reading.
  if (!host || !defaults.boolForKey(kFirstReadKey)) return;
  auto view = host->view();
  view->addSubview(TutrialReadingView::create(view->bounds()));
  defaults.setBool(kFirstReadKey, false);
}
