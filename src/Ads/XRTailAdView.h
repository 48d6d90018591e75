#pragma once
// The house-ad strip at the foot of a reading page: it holds one house ad and reports a tap on
// it to its delegate. Main thread only.
#include <memory>

#include "ui/View.h"

class VQAdvertiseApp;
class XRTailAdView;

class XRTailAdViewDelegate {
 public:
  virtual ~XRTailAdViewDelegate() = default;
  virtual void tailAdViewClickApp(XRTailAdView& view, const std::shared_ptr<VQAdvertiseApp>& app) = 0;
};

class XRTailAdView : public ui::View {
 public:
  explicit XRTailAdView(const gfx::Rect& frame) : ui::View(frame) {}

  void setDelegate(std::weak_ptr<XRTailAdViewDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<VQAdvertiseApp>& app() const { return app_; }
  void setApp(std::shared_ptr<VQAdvertiseApp> app) { app_ = std::move(app); }
  // Tells the delegate that the strip's ad was tapped.
  void doClick();

 private:
  std::weak_ptr<XRTailAdViewDelegate> delegate_;
  std::shared_ptr<VQAdvertiseApp> app_;
};
