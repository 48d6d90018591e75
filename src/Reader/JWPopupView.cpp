/*
 * Runs the pop-up's life. presentModalInView lays a catcher over the host, then showInView adds
 * the pop-up and its content above it and fades it in. A touch-down on the catcher outside
 * contentRect_ calls dismissModal: it tells the delegate, removes the catcher, starts the
 * shrink-and-fade on the layer and schedules removeSelf. removeSelf takes the animation off,
 * removes the pop-up from the host and reports the end; dismissing_ stays set, so the pop-up
 * closes only once.
 */
#include "Reader/JWPopupView.h"

#include "ui/Animation.h"
#include "ui/Layer.h"
#include "ui/Touch.h"
#include "ui/Window.h"

void JWTouchPeekView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  // Dropped when the pop-up is gone.
  if (auto d = delegate_.lock()) d->peekViewDidTouched(touches, event);
}

std::shared_ptr<JWPopupView> JWPopupView::initWithContentView(const std::shared_ptr<ui::View>& content) {
  // A null content gives an empty frame and leaves contentRect_ as default-constructed.
  auto popup = std::make_shared<JWPopupView>(content ? content->frame() : gfx::Rect());
  popup->setBackgroundColor(gfx::Color::clear());
  popup->contentView_ = content;
  if (content) {
    // contentRect_ is in the pop-up's own coordinates, so peekViewDidTouched converts the touch
    // into this view before testing it.
    popup->contentRect_ = gfx::Rect(0, 0, content->frame().width(), content->frame().height());
    content->setFrame(popup->contentRect_);
  }
  return popup;
}

JWPopupView::~JWPopupView() {
  if (removeTimer_) removeTimer_->invalidate();
  if (peekView_) peekView_->removeFromSuperview();
}

void JWPopupView::presentModalInView(const std::shared_ptr<ui::View>& host) {
  if (!host) return;
  createAndAttachTouchPeekView(host);
  showInView(host);
}

void JWPopupView::presentModal() {
  std::shared_ptr<ui::View> window = ui::Window::keyWindow();
  presentModalInView(window);
}

void JWPopupView::createAndAttachTouchPeekView(const std::shared_ptr<ui::View>& host) {
  // A null host falls back to the key window; an earlier catcher is removed first, so at most one
  // stays attached.
  std::shared_ptr<ui::View> target = host ? host : std::shared_ptr<ui::View>(ui::Window::keyWindow());
  if (peekView_) peekView_->removeFromSuperview();
  peekView_.reset();
  if (!target) return;
  peekView_ = std::make_shared<JWTouchPeekView>(target->bounds());
  // The catcher holds the pop-up weakly.
  peekView_->setDelegate(std::static_pointer_cast<JWPopupView>(shared()));
  target->addSubview(peekView_);
}

void JWPopupView::showInView(const std::shared_ptr<ui::View>& host) {
  if (superview().get() == host.get()) {
    // Shown there already: keep the pop-up above its catcher.
    host->bringSubviewToFront(this);
    setNeedsDisplay();
    return;
  }
  // Added after the catcher, so the pop-up sits above it.
  host->addSubview(shared());
  if (contentView_) addSubview(contentView_);
  popup();
}

void JWPopupView::popup() {
  // Starts transparent so the animation fades it in from 0 to 1.
  setAlpha(0);
  auto me = shared();
  ui::View::animate(kFadeInSeconds, [me] { me->setAlpha(1); });
}

void JWPopupView::peekViewDidTouched(const ui::TouchSet& touches, const ui::Event&) {
  // Only the first touch of the set is tested.
  if (touches.empty()) return;
  const gfx::Point p = touches.front()->locationInView(this);
  if (contentRect_.contains(p)) return;
  dismissModal();
}

void JWPopupView::dismissModal() {
  // A second call while closing returns here, so the delegate hears popupViewWillDismiss once.
  if (dismissing_) return;
  dismissing_ = true;
  if (auto d = delegate_.lock()) d->popupViewWillDismiss();
  if (peekView_) peekView_->removeFromSuperview();
  dismiss();
  auto me = std::static_pointer_cast<JWPopupView>(shared());
  // The timer holds the pop-up until it has left the screen.
  removeTimer_ = base::Timer::scheduled(kRemoveAfterSeconds, false, [me](base::Timer&) { me->removeSelf(); });
}

void JWPopupView::dismiss() {
  ui::KeyframeAnimation opacity("opacity", {1.0, 0.0}, {0, 1});
  // Kept on the layer with fill forwards, so the pop-up stays shrunk and invisible until
  // removeSelf takes the animation off.
  opacity.removedOnCompletion = false;
  // Shrinks towards its own centre to a tenth of its size.
  const gfx::Transform3D shrunk =
      gfx::Transform3D::scale(0.1, 0.1, 1).concat(gfx::Transform3D::translation(-0.9, 0.9, 0));
  ui::KeyframeAnimation transform("transform", {gfx::Transform3D(), shrunk}, {0, 1});
  ui::AnimationGroup group;
  group.animations = {opacity.clone(), transform.clone()};
  group.duration = kDismissSeconds;
  group.removedOnCompletion = false;
  group.fillMode = ui::FillMode::Forwards;
  layer().addAnimation(group, kDismissAnimationKey);
}

void JWPopupView::removeSelf() {
  // Holds a reference so the pop-up outlives the timer reset and removal from its superview until
  // the delegate is told.
  auto keep = shared();
  removeTimer_.reset();
  layer().removeAnimation(kDismissAnimationKey);
  removeFromSuperview();
  if (auto d = delegate_.lock()) d->popupViewDismissed();
}

void JWPopupView::requestReLayout() {
  if (contentView_) contentView_->setNeedsLayout();
}
