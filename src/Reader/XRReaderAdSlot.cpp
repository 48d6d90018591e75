#include "Reader/XRReaderAdSlot.h"

#include "Ads/XRAdShowManage.h"
#include "Reader/XRReadingAppLink.h"
#include "Utilites/JWNetworkStatusManagement.h"
#include "Utilites/ToolUtility.h"

XRReaderAdSlot::XRReaderAdSlot(int64_t bookType, std::function<void(bool)> chapterChanged)
    : bookType_(bookType), chapterChanged_(std::move(chapterChanged)) {}

bool XRReaderAdSlot::gatesPass() {
  auto& ads = XRAdShowManage::shareManage();
  if (ads.getAdShowType() != 0 || bookType_ == 0) return false;
  if (JWNetworkStatusManagement::shareManager().networkStatus() == 0) return false;
  adRemoveFlag_ = ads.isAdRemove();
  return !adRemoveFlag_;
}

// The slot's owner holds it, and the observation goes with the slot.
void XRReaderAdSlot::observe() {
  observation_ = base::NotificationCenter::defaultCenter().addObserver(
      kReadNextSectionNotification, nullptr, [this](const base::Notification&) { chapterChange(); });
}

void XRReaderAdSlot::chapterChange() {
  const bool adMayShow = XRAdShowManage::shareManage().getAdShowType() == 0;
  if (chapterChanged_) chapterChanged_(adMayShow);
  if (adMayShow && !ToolUtility::bReadingNativeScreenAd() && screenAdWaited_) {
    // The screen ad shows on its own; the slot only refreshes the network status.
    JWNetworkStatusManagement::shareManager().isNetworkConnect();
  }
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
  if (!gatesPass()) return;
  observe();
}

void XRReaderAdSlot::prepareScreenAd() {
  if (!gatesPass()) return;
  if (!readerapp::isScreenAdInited()) readerapp::initScreenAd();
  observe();
}

void XRReaderAdSlot::unloadInterstitialAd() {
  if (XRAdShowManage::shareManage().getAdShowType() != 0 || bookType_ == 0) return;
  observation_.reset();
}

void XRReaderAdSlot::unloadScreenAd() {
  if (XRAdShowManage::shareManage().getAdShowType() != 0 || bookType_ == 0) return;
  if (!JWNetworkStatusManagement::shareManager().isNetworkConnect() && readerapp::isScreenAdInited()) {
    readerapp::unloadScreenAd();
  }
  observation_.reset();
}

void XRReaderAdSlot::adRemoveUpdateFinished() {
  if (XRAdShowManage::shareManage().isAdRemove() == adRemoveFlag_) return;
  if (ToolUtility::bReadingNativeScreenAd()) {
    unloadInterstitialAd();
    prepareInterstitialAd();
  } else {
    screenAdWaited_ = false;
    unloadScreenAd();
    prepareScreenAd();
  }
}
