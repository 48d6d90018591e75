#pragma once
// A transparent full-screen frame for a native ad of network B: a close button at the ad's
// top-right corner and the label "广告" at its bottom-left, both placed from the ad view's frame
// when it is handed in; every touch is swallowed for the first second; the ad's impression is
// reported once, a second after the ad arrives. Closing removes the frame and posts
// "nativeScreedAdDismissNoti". Main thread only.
#include <memory>
#include <string>

#include "base/RunLoop.h"
#include "gfx/Image.h"
#include "ui/Button.h"
#include "ui/View.h"

class BDNativeAdView;
class StrokeLabel;

class XRBaiduNativeScreenView : public ui::View {
 public:
  // The shield's and the impression's delay.
  static constexpr double kDelay = 1.0;

  static std::shared_ptr<XRBaiduNativeScreenView> create(const gfx::Rect& frame);
  explicit XRBaiduNativeScreenView(const gfx::Rect& frame);
  ~XRBaiduNativeScreenView() override;

  void requestLayoutWithAdView(const std::shared_ptr<BDNativeAdView>& adView);
  void timerAction();
  void doClose();
  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& closeView() const { return closeView_; }
  const std::shared_ptr<StrokeLabel>& adLabel() const { return adLabel_; }
  const std::shared_ptr<ui::View>& topView() const { return topView_; }
  gfx::Rect adRect() const { return adRect_; }

 private:
  void build();
  static void doRecord(const std::shared_ptr<BDNativeAdView>& adView);
  std::shared_ptr<ui::Button> closeView_;
  std::shared_ptr<StrokeLabel> adLabel_;
  std::shared_ptr<ui::View> topView_;
  gfx::Rect adRect_;
  std::shared_ptr<base::Timer> timer_;
};

// The content of one native ad, handed around as it is.
struct XRNativeAdData {
  gfx::Image nativeIcon;
  gfx::Image nativeImg;
  std::string nativeIconURL;
  std::string nativeImgURL;
  std::string nativeTitle;
  std::string nativeDesc;
  std::string adId;
  std::string gId;
};
