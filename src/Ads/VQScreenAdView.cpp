#include "Ads/VQScreenAdView.h"

#include "Ads/VQAdvertiseApp.h"
#include "Utilites/JWImageCacheManager.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

VQScreenAdView::VQScreenAdView(const gfx::Rect& frame) : ui::View(frame) { setBackgroundColor(gfx::Color::white()); }

void VQScreenAdView::showInView(const std::shared_ptr<ui::View>& view, std::vector<std::shared_ptr<VQAdvertiseApp>> apps) {
  if (!view || apps.empty() || !apps.front()) return;
  apps_ = std::move(apps);
  setFrame(view->bounds());
  auto cover = std::make_shared<ui::ImageView>(bounds());
  cover->setImage(JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(apps_.front()->coverURL())));
  addSubview(cover);
  auto self = std::static_pointer_cast<VQScreenAdView>(shared_from_this());
  std::weak_ptr<VQScreenAdView> weak = self;
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([weak](ui::GestureRecognizer&) {
    if (auto s = weak.lock()) s->adTapped();
  });
  addGestureRecognizer(tap);
  setAlpha(0);
  view->addSubview(self);
  ui::View::animate(0.3, [self] { self->setAlpha(1); });
  if (auto d = delegate_.lock()) d->vqScreenAdViewDidPresented(*this);
}

void VQScreenAdView::adTapped() {
  if (apps_.empty()) return;
  if (auto d = delegate_.lock()) d->vqScreenAdViewDidAdClicked(*this, apps_.front());
  close();
}

void VQScreenAdView::close() {
  if (closing_) return;
  closing_ = true;
  auto self = std::static_pointer_cast<VQScreenAdView>(shared_from_this());
  ui::View::animate(0.3, [self] { self->setAlpha(0); },
                    [self](bool) {
                      self->removeFromSuperview();
                      if (auto d = self->delegate_.lock()) d->vqScreenAdViewDidDismissed(*self);
                    });
}
