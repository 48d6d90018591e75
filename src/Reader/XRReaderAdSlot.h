#pragma once
// The reading screen's chapter-change slot: while it is prepared, every
// "readNextSectionNotification" (the reader took in the next chapter) runs the owner's
// chapter-change step (the chapter clock's report) and then asks whether an ad may follow.
// Preparing passes four gates in order and stops at the first that fails: the ad-show type
// is 0, the book is not a TXT book, there is a network, and the user is not ad-free (that
// answer is kept to notice a change of the ad-free state later). Two variants, picked by the
// online configuration "bUseNativeScreenAd": the interstitial one and the application's
// screen ad. The ads themselves belong to the switchers of the ads subsystem; this slot
// only makes the calls that they offer. Main thread only.
#include <cstdint>
#include <functional>

#include "base/Notifications.h"

class XRReaderAdSlot {
 public:
  static constexpr const char* kReadNextSectionNotification = "readNextSectionNotification";

  // `bookType` of the open book (0: a TXT book). `chapterChanged` runs on each chapter change
  // while the slot is prepared; `adMayShow` says whether an ad may follow it.
  XRReaderAdSlot(int64_t bookType, std::function<void(bool adMayShow)> chapterChanged);

  // The variant the online configuration picks (opening, network back).
  void prepare();
  // The variant the online configuration picks (network lost).
  void unload();
  void prepareInterstitialAd();
  void prepareScreenAd();
  // Both act only for an ad-show type of 0 and a book that is not a TXT book.
  void unloadInterstitialAd();
  void unloadScreenAd();
  // "adRemoveUpdateFinished": nothing while the ad-free state is the one kept; otherwise the
  // slot is unloaded and prepared again.
  void adRemoveUpdateFinished();

  bool isPrepared() const { return static_cast<bool>(observation_); }
  bool adRemoveFlag() const { return adRemoveFlag_; }
  bool screenAdWaited() const { return screenAdWaited_; }
  void setScreenAdWaited(bool on) { screenAdWaited_ = on; }

 private:
  bool gatesPass();
  void observe();
  void chapterChange();

  int64_t bookType_;
  std::function<void(bool)> chapterChanged_;
  base::Observation observation_;
  bool adRemoveFlag_ = false;
  bool screenAdWaited_ = false;
};
