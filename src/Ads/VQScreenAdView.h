#pragma once
// The full-screen house ad: a white-framed carousel of the ads' pictures (AdTopView) in the
// middle of a clear layer over the screen in front, with a close button and the mark "广告".
// The pictures are loaded into the image cache first; the view appears (fading in over 0.3 s)
// when that has ended, whether or not it succeeded, and counts an impression of the first ad.
// For the first second after creation taps do nothing; then a tap in the close button's circle
// closes the view and a tap on the carousel reports the ad of the page shown to the delegate,
// closes and counts a click. Closing fades out over 0.3 s, removes the view and tells the
// delegate. Main thread.
#include <memory>
#include <vector>

#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "ui/View.h"

class AdTopView;
class VQAdvertiseApp;
class VQScreenAdView;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

class VQScreenAdViewDelegate {
 public:
  virtual ~VQScreenAdViewDelegate() = default;
  virtual void vqScreenAdViewDidPresented(VQScreenAdView& /*view*/) {}
  virtual void vqScreenAdViewDidDismissed(VQScreenAdView& /*view*/) {}
  virtual void vqScreenAdViewDidAdClicked(VQScreenAdView& /*view*/, const std::shared_ptr<VQAdvertiseApp>& /*app*/) {}
  // An older form of the click that the view never sends.
  virtual void vqScreenAdViewAdClicked(VQScreenAdView& /*view*/, const std::shared_ptr<VQAdvertiseApp>& /*app*/) {}
};

class VQScreenAdView : public ui::View {
 public:
  static constexpr double kCloseSize = 45;
  static constexpr double kTouchDelay = 1.0;

  static std::shared_ptr<VQScreenAdView> create(const gfx::Rect& frame);
  ~VQScreenAdView() override;
  void setDelegate(std::weak_ptr<VQScreenAdViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // With a view and a non-empty list: takes the view's bounds, loads the first ad's picture and
  // then shows itself over the view. Otherwise nothing.
  void showInView(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<VQAdvertiseApp>> apps);
  // The picture's size in points: "width" and "height" of the first ad's "ext_info_1" JSON
  // (0 when missing), scaled down to fit inside the view with a margin when larger.
  gfx::Size adSize() const { return adSize_; }
  bool canTouch() const { return canTouch_; }
  // A tap at a point of this view (as the tap recognizer reports it).
  void tapAt(gfx::Point p);
  // Fades out over 0.3 s, removes itself, tells the delegate. Only once taps are accepted.
  void doClose();
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps() const { return apps_; }
  gfx::Rect pictureFrame() const;
  gfx::Rect closeFrame() const;
  const std::shared_ptr<AdTopView>& carousel() const { return carousel_; }

  void layoutSubviews() override;

 private:
  explicit VQScreenAdView(const gfx::Rect& frame);
  void build();
  void show();
  void close();
  std::weak_ptr<VQScreenAdViewDelegate> delegate_;
  std::weak_ptr<ui::View> parent_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> apps_;
  gfx::Size adSize_;
  std::shared_ptr<ui::View> frameView_;
  std::shared_ptr<AdTopView> carousel_;
  std::shared_ptr<ui::ImageView> closeButton_;
  std::shared_ptr<ui::Label> adLabel_;
  std::shared_ptr<base::Timer> touchTimer_;
  base::Observation imagesLoaded_;
  bool canTouch_ = false;
  bool closing_ = false;
};
