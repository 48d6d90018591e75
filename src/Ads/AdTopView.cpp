/*
 * Runs a paged picture carousel for a list of ads. create builds the subviews only after a
 * shared_ptr owns the view, because build hands shared_from_this to the scroll view as its
 * delegate. requestLayoutWithAdArray resets the pages, then places cached pictures or starts
 * downloads. Download callbacks cache the image and place it on every matching page. A repeating
 * timer holding a weak reference calls advance, and scroll callbacks keep the dots in step and
 * restart the timer after a drag.
 */
#include "Ads/AdTopView.h"

#include <algorithm>
#include <cmath>

#include "Ads/Records/VQAdvertiseApp.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/UIColorEx.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ImageView.h"
#include "ui/PageControl.h"

std::shared_ptr<AdTopView> AdTopView::create(const gfx::Rect& frame) {
  // Uses new rather than make_shared because the constructor is private; build cannot run in the
  // constructor, since shared_from_this needs an owner first.
  std::shared_ptr<AdTopView> view(new AdTopView(frame));
  view->build();
  return view;
}

AdTopView::~AdTopView() {
  if (timer_) timer_->invalidate();
  for (const auto& request : downloads_) request->cancel();
}

void AdTopView::build() {
  setClipsToBounds(true);
  scrollView_ = std::make_shared<ui::ScrollView>(bounds());
  scrollView_->setBackgroundColor(gfx::Color::white());
  scrollView_->setPagingEnabled(true);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setDelegate(std::static_pointer_cast<AdTopView>(shared_from_this()));
  addSubview(scrollView_);
  dotsBackdrop_ = std::make_shared<ui::View>();
  dotsBackdrop_->setBackgroundColor(gfx::Color::white());
  dotsBackdrop_->layer().setCornerRadius(4);
  addSubview(dotsBackdrop_);
  pageControl_ = std::make_shared<ui::PageControl>();
  pageControl_->setPageIndicatorTintColor(gfx::Color::fromRGBA8(0xc9, 0xc9, 0xc9));
  pageControl_->setCurrentPageIndicatorTintColor(UIColorManage::getThemeColor());
  addSubview(pageControl_);
  loadingView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
  loadingView_->setHidesWhenStopped(true);
  addSubview(loadingView_);
}

bool AdTopView::hasPage(const VQAdvertiseApp& app) {
  const auto type = app.adType();
  return type == 10 || type == 50 || type == 60;
}

void AdTopView::requestLayoutWithAdArray(std::vector<std::shared_ptr<VQAdvertiseApp>> apps) {
  apps_ = std::move(apps);
  // Returns before touching the pages, dots or timer.
  if (apps_.empty()) return;
  for (const auto& picture : pictures_)
    if (picture) picture->removeFromSuperview();
  // One slot per ad, null until a picture is placed, so indices stay aligned with apps_.
  pictures_.assign(apps_.size(), nullptr);
  const double w = bounds().width(), h = bounds().height();
  scrollView_->setFrame(bounds());
  // The content is one bounds-wide page per ad; 3 ads in a 320-wide view give a width of 960.
  scrollView_->setContentSize({w * double(apps_.size()), h});
  scrollView_->setContentOffset({0, 0});
  pageControl_->setNumberOfPages(int(apps_.size()));
  pageControl_->setCurrentPage(0);
  const bool dots = apps_.size() >= 2;
  pageControl_->setHidden(!dots);
  dotsBackdrop_->setHidden(!dots);
  for (size_t i = 0; i < apps_.size(); ++i) {
    const auto& app = apps_[i];
    // Ads of other types keep an empty page.
    if (!app || !hasPage(*app)) continue;
    // A cached picture is placed at once; otherwise a download starts and the spinner turns.
    if (!JWImageCacheManager::manager().imageWithName(app->getImgCacheName()).isEmpty()) {
      placePicture(i);
      continue;
    }
    loadingView_->startAnimating();
    auto request = VQImageDownloadRequest::create(app->coverURL());
    request->setDelegate(std::static_pointer_cast<AdTopView>(shared_from_this()));
    request->start();
    // Kept so that completion can be matched to it and the destructor can cancel it.
    downloads_.push_back(request);
  }
  startTimer();
}

void AdTopView::placePicture(size_t index) {
  auto image = JWImageCacheManager::manager().imageWithName(apps_[index]->getImgCacheName());
  // Without a cached image the page stays empty.
  if (image.isEmpty()) return;
  // The image view is made once per page at x = index × width; later calls only change its image.
  if (!pictures_[index]) {
    const double w = bounds().width(), h = bounds().height();
    pictures_[index] = std::make_shared<ui::ImageView>(gfx::Rect(w * double(index), 0, w, h));
    pictures_[index]->setContentMode(ui::ContentMode::ScaleAspectFit);
    pictures_[index]->setBackgroundColor(gfx::Color::clear());
    scrollView_->addSubview(pictures_[index]);
  }
  pictures_[index]->setImage(image);
}

std::shared_ptr<ui::ImageView> AdTopView::pictureAt(size_t index) const {
  return index < pictures_.size() ? pictures_[index] : nullptr;
}

void AdTopView::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  auto it = std::find(downloads_.begin(), downloads_.end(), request);
  // Ignores requests this view no longer tracks.
  if (it == downloads_.end()) return;
  downloads_.erase(it);
  auto image = gfx::Image::fromData(request->receiveData());
  if (image.isEmpty()) return;
  const auto name = JWImageCacheManager::imageNameForURL(request->urlString());
  JWImageCacheManager::manager().cacheImage(image, name);
  // Every page with this cache name gets the picture, so one download fills duplicate ads.
  for (size_t i = 0; i < apps_.size(); ++i)
    if (apps_[i] && hasPage(*apps_[i]) && apps_[i]->getImgCacheName() == name) placePicture(i);
  // The spinner stops after any successful download, even while others are pending.
  loadingView_->stopAnimating();
}

void AdTopView::requestFailed(const std::shared_ptr<JWRequest>& request) {
  // The spinner keeps turning: the page stays without its picture.
  auto it = std::find(downloads_.begin(), downloads_.end(), request);
  if (it != downloads_.end()) downloads_.erase(it);
}

void AdTopView::startTimer() {
  // Any earlier timer is stopped first, so a drag or a new ad list restarts the 3 s count.
  if (timer_) timer_->invalidate();
  timer_.reset();
  if (apps_.size() < 2) return;
  std::weak_ptr<AdTopView> weak = std::static_pointer_cast<AdTopView>(shared_from_this());
  // The weak capture keeps the timer from holding the view alive, and nothing advances once the
  // view is gone.
  timer_ = base::Timer::scheduled(kAdvanceInterval, true, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->advance();
  });
}

void AdTopView::advance() {
  if (apps_.size() < 2) return;
  // Wraps around: with 3 ads on page 2, the next page is 0.
  const int next = (getCurrentPageNum() + 1) % int(apps_.size());
  scrollView_->setContentOffset({bounds().width() * next, 0}, true);
}

int AdTopView::getCurrentPageNum() const {
  const double w = bounds().width();
  if (w <= 0 || apps_.empty()) return 0;
  // The floor of offset over width, clamped into range; an offset of 479 in a 320-wide view gives
  // page 1.
  const int page = int(std::floor(scrollView_->contentOffset().x / w));
  return std::clamp(page, 0, int(apps_.size()) - 1);
}

std::shared_ptr<VQAdvertiseApp> AdTopView::getCurrentAdvertiseApp() const {
  return apps_.empty() ? nullptr : apps_[size_t(getCurrentPageNum())];
}

// The dots follow every scroll step, including the timer's animated moves.
void AdTopView::scrollViewDidScroll(ui::ScrollView&) { pageControl_->setCurrentPage(getCurrentPageNum()); }

void AdTopView::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView&, bool) { startTimer(); }

void AdTopView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  scrollView_->setFrame(bounds());
  // The dots are pinned to the bottom-right corner; the backdrop sits slightly larger behind them.
  pageControl_->setFrame({w - 80, h - 18, 80, 16});
  dotsBackdrop_->setFrame({w - 76, h - 24, 80, 28});
  loadingView_->setFrame({(w - 20) / 2, (h - 20) / 2, 20, 20});
}
