#pragma once
// The reading screen's two ad slots, as the screen calls them:
// - the chapter-change ad: prepared when the book is opened (or the network or the ad-free state
//   changes) through XRInterstitialManagement, shown at a chapter change when one is ready;
// - the page-tail ad: network B's native ad in its own view at the foot of a page with room
//   under its last line, through XRNativeManagement (type 5).
// Neither shows for an ad-free user or an ad-show type other than 0. Main thread.
#include <cstdint>
#include <memory>

#include "Ads/VQAdDelegate.h"
#include "gfx/Geometry.h"

class BDNativeAdView;

class XRReaderAds {
 public:
  // The gates of the chapter-change slot, tested in this order and up to the first that fails:
  // ad-show type 0, not a TXT book (book type 0), a network, not ad-free. When the last gate
  // is reached, the ad-free answer is written to `adRemoveFlag` (when given) before the test.
  static bool canPrepareChapterChangeAd(int64_t bookType, bool* adRemoveFlag = nullptr);
  // Hands the house natives (when there are any) to the interstitial switcher.
  static void setVQNativeAds();
  // When the gates hold: hands the house natives over, makes `screen` the switcher's delegate and
  // starts loading. Returns whether the slot was prepared.
  static bool prepareChapterChangeAd(int64_t bookType, std::weak_ptr<VQAdDelegate> screen,
                                     bool* adRemoveFlag = nullptr);
  // At a chapter change: presents the ready ad when the ad-show type is 0, the user is not
  // ad-free and the online switch "bUseNativeScreenAd" is on. Returns whether an ad was presented.
  static bool showChapterChangeAd();
  // Clears the switcher's delegate and stops its ads.
  static void unloadChapterChangeAd();

  // Starts loading network B's ads for the page tails (on opening and when the network returns).
  static void requestTailAds();
  // Stops network B's tail ads (the network went away).
  static void resetTailAds();
  // The reader closes: its ads stop and network A's native ads, as used outside the reader,
  // are asked for anew.
  static void readerClosed();
  // Whether a page shows the tail ad in turn mode `turnMode`: the online parameter
  // "bTailAdView" is on, the mode is not 0 (vertical scroll), the page has room under its last
  // line (`pageHasRoom`: more than 100 points, as its text view reports), the ad-show type is 0
  // and the user is not ad-free.
  static bool canShowTailAd(bool pageHasRoom, int64_t turnMode);
  // The page's tail-ad view, hidden, for a page `pageWidth` wide (icon, title and text in the
  // reader's font colour, faint backing, corner radius 4).
  static std::shared_ptr<BDNativeAdView> makeTailAdView(double pageWidth);
  // Takes network B's ad (which starts loading the next), places `view` 74 points high, 24
  // points above the bottom of a page of `pageSize` inside 20-point margins, shows it and
  // reports the impression once displayed. Returns false (the view keeps its state) when the
  // page may not show it or no ad is held.
  static bool showTailAd(BDNativeAdView& view, const gfx::Size& pageSize, bool pageHasRoom, int64_t turnMode);
};
