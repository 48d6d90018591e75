/*
 * Runs the chapter-change ad for one reading screen. prepare and unload pick the interstitial or
 * the screen-ad variant through ToolUtility::bReadingNativeScreenAd. A prepare that passes its
 * gates sets following_. While following_ is set, each chapterEntered from the session runs the
 * owner's callback and then asks XRReaderAds to show its ad. unload and close clear following_.
 * adRemoveUpdateFinished reloads the variant when the ad-free state differs from the one kept at
 * prepare.
 */
#include "Reader/XRReaderAdSlot.h"

#include "Ads/XRAdShowManage.h"
#include "Ads/XRReaderAds.h"
#include "Reader/XRReadingAppLink.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"
#include "base/Log.h"
#include "ui/ViewController.h"

XRReaderAdSlot::XRReaderAdSlot(int64_t bookType, std::function<void(bool)> chapterChanged,
                               std::function<std::shared_ptr<ui::ViewController>()> presenter)
    : bookType_(bookType), chapterChanged_(std::move(chapterChanged)), presenter_(std::move(presenter)) {}

void XRReaderAdSlot::close() {
  following_ = false;
  // Only the interstitial variant sets isSwitcherScreen_, so a slot using the screen ad stops
  // here.
  if (!isSwitcherScreen_) return;
  isSwitcherScreen_ = false;
  XRReaderAds::unloadChapterChangeAd();
}

void XRReaderAdSlot::chapterEntered() {
  if (following_) chapterChange();
}

void XRReaderAdSlot::chapterChange() {
  const bool adMayShow = XRAdShowManage::shareManage().getAdShowType() == 0;
  // The owner's callback runs first, whether or not an ad may follow.
  if (chapterChanged_) chapterChanged_(adMayShow);
  // Nothing more happens when ads may not show or the switcher showed its ad.
  if (!adMayShow || XRReaderAds::showChapterChangeAd()) return;
  // The application's screen ad shows on its own; the slot only refreshes the network status.
  if (screenAdWaited_) JWNetworkStatusManagement::shareManager().isNetworkConnect();
}

void XRReaderAdSlot::prepare() {
  if (ToolUtility::bReadingNativeScreenAd()) {
    prepareInterstitialAd();
  } else {
    prepareScreenAd();
  }
}

void XRReaderAdSlot::unload() {
  if (ToolUtility::bReadingNativeScreenAd()) {
    unloadInterstitialAd();
  } else {
    unloadScreenAd();
  }
}

void XRReaderAdSlot::prepareInterstitialAd() {
  // XRReaderAds gets a weak pointer to this slot and the address of adRemoveFlag_; a false return
  // leaves the slot unprepared.
  if (!XRReaderAds::prepareChapterChangeAd(bookType_, weak_from_this(), &adRemoveFlag_)) return;
  isSwitcherScreen_ = true;
  follow();
}

void XRReaderAdSlot::prepareScreenAd() {
  if (!XRReaderAds::canPrepareChapterChangeAd(bookType_, &adRemoveFlag_)) return;
  if (!readerapp::isScreenAdInited()) readerapp::initScreenAd();
  follow();
}

void XRReaderAdSlot::unloadInterstitialAd() {
  if (XRAdShowManage::shareManage().getAdShowType() != 0 || bookType_ == 0) return;
  // For an ad-free user the switcher is left alone, but the slot still stops following.
  if (!XRAdShowManage::shareManage().isAdRemove()) {
    XRReaderAds::unloadChapterChangeAd();
    isSwitcherScreen_ = false;
  }
  following_ = false;
}

void XRReaderAdSlot::unloadScreenAd() {
  if (XRAdShowManage::shareManage().getAdShowType() != 0 || bookType_ == 0) return;
  // The screen ad is torn down only when the network is gone and it was set up.
  if (!JWNetworkStatusManagement::shareManager().isNetworkConnect() && readerapp::isScreenAdInited()) {
    readerapp::unloadScreenAd();
  }
  following_ = false;
}

void XRReaderAdSlot::adRemoveUpdateFinished() {
  // Equal to the value kept when the slot was last prepared means nothing changed.
  if (XRAdShowManage::shareManage().isAdRemove() == adRemoveFlag_) return;
  if (ToolUtility::bReadingNativeScreenAd()) {
    unloadInterstitialAd();
    prepareInterstitialAd();
  } else {
    // The waited flag is cleared before reloading, so chapterChange skips its network refresh
    // until it is set again.
    screenAdWaited_ = false;
    unloadScreenAd();
    prepareScreenAd();
  }
}

void XRReaderAdSlot::adsVQNativeLoadSuccess() { base::logInfo(kNativeLoadedLog); }

// Without a presenter there is no controller to present from.
std::shared_ptr<ui::ViewController> XRReaderAdSlot::presentVCforModel() { return presenter_ ? presenter_() : nullptr; }
