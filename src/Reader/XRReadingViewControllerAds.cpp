// The reading screen's ad hooks: the chapter-change slot and network B's page-tail ads.
#include "Ads/XRReaderAds.h"
#include "ReadCore/Library/XRBook.h"
#include "Reader/XRReaderAdSlot.h"
#include "Reader/XRReadingViewController.h"
#include "Reader/XRReadingView.h"
#include "ui/NavigationController.h"

// Creates the ad slot on first use and returns it; every later call reuses the same slot. The
// slot's callbacks hold only a weak pointer, so they do nothing once the controller is gone. The
// slot is registered as a session listener only on creation, never twice.
XRReaderAdSlot& XRReadingViewController::ensureAdSlot() {
  if (!adSlot_) {
    std::weak_ptr<XRReadingViewController> weak = std::static_pointer_cast<XRReadingViewController>(sharedController());
    adSlot_ = std::make_shared<XRReaderAdSlot>(
        session_->book()->bookType(),
        [weak](bool) {
          if (auto c = weak.lock()) c->showScreenAd();
        },
        [weak]() -> std::shared_ptr<ui::ViewController> {
          auto c = weak.lock();
          return c ? c->navigationController() : nullptr;
        });
    session_->addListener(adSlot_);
  }
  return *adSlot_;
}

void XRReadingViewController::prepareInterstitialAd() { ensureAdSlot().prepareInterstitialAd(); }

void XRReadingViewController::unloadInterstitialAd() { ensureAdSlot().unloadInterstitialAd(); }

void XRReadingViewController::prepareScreenAd() { ensureAdSlot().prepareScreenAd(); }

void XRReadingViewController::unloadScreenAd() { ensureAdSlot().unloadScreenAd(); }

// Goes straight to the static XRReaderAds call; no slot is created.
void XRReadingViewController::setVQNativeAds() { XRReaderAds::setVQNativeAds(); }

void XRReadingViewController::adRemoveUpdateFinished() { ensureAdSlot().adRemoveUpdateFinished(); }

// Like setVQNativeAds, this skips the slot and calls XRReaderAds directly.
void XRReadingViewController::requestTailAds() { XRReaderAds::requestTailAds(); }

// Unlike the other hooks, this never creates a slot; with none yet, there is nothing to close.
void XRReadingViewController::closeAds() {
  if (adSlot_) adSlot_->close();
}
