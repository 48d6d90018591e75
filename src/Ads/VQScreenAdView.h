#pragma once
// The launch splash of house ads (least form): shows the first ad's cover over a view, tells
// its delegate when it is presented, clicked and dismissed. The splash's timing and
// statistics come with the ads.
#include <memory>
#include <vector>

#include "ui/View.h"

class VQAdvertiseApp;
class VQScreenAdView;

class VQScreenAdViewDelegate {
 public:
  virtual ~VQScreenAdViewDelegate() = default;
  virtual void vqScreenAdViewDidPresented(VQScreenAdView& /*view*/) {}
  virtual void vqScreenAdViewDidDismissed(VQScreenAdView& /*view*/) {}
  virtual void vqScreenAdViewDidAdClicked(VQScreenAdView& /*view*/, const std::shared_ptr<VQAdvertiseApp>& /*app*/) {}
  virtual void vqScreenAdViewAdClicked(VQScreenAdView& /*view*/, const std::shared_ptr<VQAdvertiseApp>& /*app*/) {}
};

class VQScreenAdView : public ui::View {
 public:
  explicit VQScreenAdView(const gfx::Rect& frame);
  void setDelegate(std::weak_ptr<VQScreenAdViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // With a view and a non-empty list: covers the view, fades in over 0.3 s and tells the
  // delegate it is presented. Otherwise nothing.
  void showInView(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<VQAdvertiseApp>> apps);
  // A tap on the ad: tells the delegate and closes.
  void adTapped();
  // Fades out over 0.3 s, removes itself, tells the delegate.
  void close();
  const std::vector<std::shared_ptr<VQAdvertiseApp>>& apps() const { return apps_; }

 private:
  std::weak_ptr<VQScreenAdViewDelegate> delegate_;
  std::vector<std::shared_ptr<VQAdvertiseApp>> apps_;
  bool closing_ = false;
};
