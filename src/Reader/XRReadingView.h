#pragma once
// One page of the reading screen: the text of the page, its status line, the theme's
// background, a shadow strip above the top edge, the page-tail ad slots and the page's
// bookmark state. The reading controller keeps at most three of them (previous, current and
// next page). Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Ads/BDNativeAdView.h"
#include "Ads/XRTailAdView.h"
#include "ReadCore/Layout/CustomTextView.h"
#include "Reader/XRReadingInfoView.h"
#include "ui/ImageView.h"
#include "ui/View.h"

class TextReader;

class XRReadingView : public ui::View, public CustomTextViewDelegate, public XRTailAdViewDelegate {
 public:
  static constexpr double kInfoHeight = 22;
  // Kinds of page-tail ad.
  static constexpr int32_t kTailAdHouse = 1;
  static constexpr int32_t kTailAdNetworkB = 2;

  explicit XRReadingView(const gfx::Rect& frame);
  static std::shared_ptr<XRReadingView> create(const gfx::Rect& frame);

  // Shows a page the reader handed out: the text view takes it, the status line its percent
  // (setSectionStr with its section name and percent).
  void setPage(const TextPage& page);
  // Binds the page to the reader: the text view takes the type, then the reader (and with it
  // the lines of that page). A null reader does nothing.
  void setTextReader(const std::shared_ptr<TextReader>& reader, PageType type);
  // Posts "percentChanged", keeps the percent and shows it as "12.50 %".
  void setSectionStr(const std::string& section, float percent);
  void setCurTime(const std::optional<std::string>& time);
  void updateTextColor();
  void setNeedsDisplay();
  void layoutSubviews() override;

  bool bShowTailAd() const;
  gfx::Rect getTailAdViewRect() const;
  void tailAdClick();
  void tailAdViewClickApp(XRTailAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) override;

  float percent() const { return percent_; }
  bool isHaveMark() const { return isHaveMark_; }
  void setIsHaveMark(bool on) { isHaveMark_ = on; }
  int64_t markIndex() const { return markIndex_; }
  void setMarkIndex(int64_t index) { markIndex_ = index; }
  int32_t type() const { return type_; }

  const std::shared_ptr<CustomTextView>& customTextView() const { return customTextView_; }
  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const std::shared_ptr<XRReadingInfoView>& readingInfoView() const { return readingInfoView_; }
  const std::shared_ptr<XRTailAdView>& adView() const { return adView_; }
  const std::shared_ptr<BDNativeAdView>& nativeAdView() const { return nativeAdView_; }

 private:
  void build();
  void setBaiduBannerView();

  std::shared_ptr<CustomTextView> customTextView_;
  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<XRReadingInfoView> readingInfoView_;
  float percent_ = 0;
  bool isHaveMark_ = false;
  int64_t markIndex_ = 0;
  std::shared_ptr<XRTailAdView> adView_;
  std::shared_ptr<BDNativeAdView> nativeAdView_;
  int32_t type_ = kTailAdNetworkB;
};
