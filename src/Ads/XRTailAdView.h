#pragma once
// The house-ad strip at the foot of a reading page: icon, name and description of one house ad
// in the reader's font colour on a faint backing; a tap is reported to its delegate. Main thread.
#include <memory>

#include "ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui
class AdvertiseIconLoader;
class VQAdvertiseApp;
class XRTailAdView;

class XRTailAdViewDelegate {
 public:
  virtual ~XRTailAdViewDelegate() = default;
  virtual void tailAdViewClickApp(XRTailAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) = 0;
};

class XRTailAdView : public ui::View {
 public:
  explicit XRTailAdView(const gfx::Rect& frame);

  void setDelegate(std::weak_ptr<XRTailAdViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<VQAdvertiseApp>& app() const { return app_; }
  void setApp(std::shared_ptr<VQAdvertiseApp> app) { app_ = std::move(app); }
  // Shows the ad and keeps it.
  void reuqestLayoutWithApp(const std::shared_ptr<VQAdvertiseApp>& app);
  // Tells the delegate that the strip's ad was tapped.
  void doClick();
  bool getEnable() const;
  const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
  const std::shared_ptr<ui::Label>& descriptionLabel() const { return desc_; }
  const std::shared_ptr<ui::ImageView>& iconView() const { return icon_; }
  void layoutSubviews() override;

 private:
  void addParts();
  std::weak_ptr<XRTailAdViewDelegate> delegate_;
  std::shared_ptr<VQAdvertiseApp> app_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> desc_;
  std::shared_ptr<AdvertiseIconLoader> loader_;
};
