/*
 * Shows a native ad inside a transparent frame. build adds the close button, the label and a touch
 * shield, then starts a one-shot timer that lifts the shield. requestLayoutWithAdView inserts the
 * ad, raises the overlays back over it and schedules the impression report. Layout places the
 * overlays from the ad's frame, which is kept as adRect_.
 */
#include "OlderPanels/AppWall/XRBaiduNativeScreenView.h"

#include "Ads/BDNativeAdView.h"
#include "Utilites/UIImageEx.h"
#include "Utilites/Widgets/StrokeLabel.h"
#include "base/Notifications.h"
#include "Utilites/NotificationNames.h"

std::shared_ptr<XRBaiduNativeScreenView> XRBaiduNativeScreenView::create(const gfx::Rect& frame) {
  auto view = std::make_shared<XRBaiduNativeScreenView>(frame);
  // build runs after construction because it needs shared() to hand the view to the close action
  // and the timer.
  view->build();
  return view;
}

XRBaiduNativeScreenView::XRBaiduNativeScreenView(const gfx::Rect& frame) : ui::View(frame) {
  setBackgroundColor(gfx::Color::clear());
  setOpaque(false);
}

XRBaiduNativeScreenView::~XRBaiduNativeScreenView() {
  if (timer_ && timer_->isValid()) timer_->invalidate();
}

void XRBaiduNativeScreenView::build() {
  closeView_ = ui::Button::create(ui::ButtonType::Custom);
  auto close = UIImageEx::imageNamed("adclose");
  closeView_->setBackgroundImage(close, ui::ControlStateNormal);
  closeView_->setBackgroundImage(close, ui::ControlStateHighlighted);
  std::weak_ptr<XRBaiduNativeScreenView> weak = std::static_pointer_cast<XRBaiduNativeScreenView>(shared());
  // The close action holds the view weakly, so the button does not keep its parent alive.
  closeView_->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doClose();
  });
  addSubview(closeView_);

  adLabel_ = std::make_shared<StrokeLabel>(gfx::Rect());
  adLabel_->setBackgroundColor(gfx::Color::clear());
  adLabel_->setText("广告");
  adLabel_->setFont(gfx::Font::systemFont(15));
  adLabel_->setTextColor(gfx::Color::white());
  adLabel_->setTextAlignment(gfx::TextAlignment::Center);
  addSubview(adLabel_);

  // Swallows touches until the timer takes it away.
  topView_ = std::make_shared<ui::View>(bounds());
  topView_->setBackgroundColor(gfx::Color::clear());
  addSubview(topView_);

  // The running timer keeps the frame alive until it fires.
  auto self = std::static_pointer_cast<XRBaiduNativeScreenView>(shared());
  timer_ = base::Timer::scheduled(kDelay, false, [self](base::Timer&) { self->timerAction(); });
}

void XRBaiduNativeScreenView::requestLayoutWithAdView(const std::shared_ptr<BDNativeAdView>& adView) {
  if (!adView) return;
  // The ad lands on top, so the close button, the label and, while it is still attached, the
  // shield are raised above it. After the timer fires, the shield has no superview and is skipped.
  addSubview(adView);
  adRect_ = adView->frame();
  bringSubviewToFront(closeView_.get());
  bringSubviewToFront(adLabel_.get());
  if (topView_->superview()) bringSubviewToFront(topView_.get());
  setNeedsLayout();
  // The pending report keeps the ad view alive until it has run, closed or not.
  base::RunLoop::main().performAfter(nullptr, kDelay, [adView] { doRecord(adView); });
}

void XRBaiduNativeScreenView::layoutSubviews() {
  // For an ad at (0, 100, 320, 250), the 45-point button lands at (265, 110) and the label at (10,
  // 320).
  closeView_->setFrame({adRect_.maxX() - 45 - 10, adRect_.minY() + 10, 45, 45});
  adLabel_->setFrame({adRect_.minX() + 10, adRect_.maxY() - 30, 40, 20});
  topView_->setFrame(bounds());
}

void XRBaiduNativeScreenView::timerAction() {
  // Lifting the shield lets touches reach the ad and the close button.
  topView_->removeFromSuperview();
  if (timer_ && timer_->isValid()) timer_->invalidate();
}

void XRBaiduNativeScreenView::doRecord(const std::shared_ptr<BDNativeAdView>& adView) { adView->trackImpression(); }

void XRBaiduNativeScreenView::doClose() {
  removeFromSuperview();
  // The notification is posted after removal, so observers see the frame already gone.
  base::NotificationCenter::defaultCenter().post(notify::kNativeScreenAdDismiss);
}
