#pragma once
// Network B's own native-ad view, as the reading page uses it: built from a title label, a text
// label and an icon view; loads and displays one of the network's ad objects and reports the
// impression and a tap to the network. Main thread.
#include <functional>
#include <memory>

#include "ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
namespace svc {
struct NetworkAd;
}
class AdvertiseIconLoader;

class BDNativeAdView : public ui::View {
 public:
  static std::shared_ptr<BDNativeAdView> create(const gfx::Rect& frame, std::shared_ptr<ui::Label> title,
                                                std::shared_ptr<ui::Label> text, std::shared_ptr<ui::ImageView> icon);

  // Shows the ad's title, text and icon; `completion` follows on a later turn, with true for an
  // error (no ad, or an expired one).
  void loadAndDisplayNativeAd(const std::shared_ptr<svc::NetworkAd>& ad, std::function<void(bool error)> completion);
  // The network's impression report for the ad shown.
  void trackImpression();
  // A tap on the ad (the network opens its landing page and records the click).
  void handleClick();
  const std::shared_ptr<svc::NetworkAd>& ad() const { return ad_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& textLabel() const { return text_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }

 private:
  explicit BDNativeAdView(const gfx::Rect& frame) : ui::View(frame) {}
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> text_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<AdvertiseIconLoader> loader_;
  std::shared_ptr<svc::NetworkAd> ad_;
};
