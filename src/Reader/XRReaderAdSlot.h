#pragma once
// The reading screen's chapter-change slot: it listens to the reading session, and while it is
// prepared, every chapter the session enters (a forward move took the reader into the next
// chapter) runs the owner's chapter-change step (the chapter clock's report) and then, when ads apply, shows the
// interstitial switcher's ready ad. Preparing passes the gates of XRReaderAds (ad-show type 0,
// not a TXT book, a network, not ad-free; the ad-free answer is kept to notice a change of the
// ad-free state later). Two variants, picked by the online configuration
// "bUseNativeScreenAd": the interstitial one (the slot is the switcher's screen) and the
// application's screen ad. Main thread only; create it with std::make_shared.
#include <cstdint>
#include <functional>
#include <memory>

#include "Ads/VQAdDelegate.h"
#include "Reader/ReadingSession.h"

namespace ui {
class ViewController;
}

class XRReaderAdSlot : public VQAdDelegate,
                       public ReadingSession::Listener,
                       public std::enable_shared_from_this<XRReaderAdSlot> {
 public:
  static constexpr const char* kNativeLoadedLog = "信息流广告拉取成功";

  // `bookType` of the open book (0: a TXT book). `chapterChanged` runs on each chapter change
  // while the slot is prepared; `adMayShow` says whether an ad may follow it. `presenter`
  // gives the controller the switcher presents its ads from.
  XRReaderAdSlot(int64_t bookType, std::function<void(bool adMayShow)> chapterChanged,
                 std::function<std::shared_ptr<ui::ViewController>()> presenter = {});
  // The screen closes: stops following chapter changes and, when the slot made itself the
  // switcher's screen, clears that and stops the switcher's ads. (Not left to the destructor:
  // a screen that ends with the process must not reach the switchers then.)
  void close();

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

  bool isPrepared() const { return following_; }
  bool adRemoveFlag() const { return adRemoveFlag_; }
  bool screenAdWaited() const { return screenAdWaited_; }
  void setScreenAdWaited(bool on) { screenAdWaited_ = on; }

  // The interstitial switcher's screen.
  void adsVQNativeLoadSuccess() override;
  std::shared_ptr<ui::ViewController> presentVCforModel() override;

  // The session's chapter change: acted on while the slot is prepared.
  void chapterEntered() override;

 private:
  void follow() { following_ = true; }
  void chapterChange();

  int64_t bookType_;
  std::function<void(bool)> chapterChanged_;
  std::function<std::shared_ptr<ui::ViewController>()> presenter_;
  bool following_ = false;
  bool isSwitcherScreen_ = false;
  bool adRemoveFlag_ = false;
  bool screenAdWaited_ = false;
};
