/*
 * Rotates the dynamic ad's images on a tile's cover. State lives in a shared_ptr that the timer
 * holds only weakly, so the timer's firings after this object is destroyed reach nothing, and the
 * destructor stops the timer as well. start reads the addresses and asks the loader for the
 * images. Each step shows the cached image at the current index and then advances the index.
 */
#include "Ads/DynamicAdCover.h"

#include <cstdint>

#include "Ads/XRAdvertiseAppManage.h"
#include "ReadCore/Library/JWBookShelfManagement.h"
#include "Utilites/JWImageCacheManager.h"
#include "Utilites/XRImageLoadManager.h"
#include "base/RunLoop.h"
#include "ui/ImageView.h"

struct DynamicAdCover::State {
  std::weak_ptr<ui::ImageView> cover;
  std::shared_ptr<base::Timer> timer;
  std::optional<std::vector<std::string>> urls;
  int64_t index = 0;

  void stop() {
    if (timer) timer->invalidate();
    timer.reset();
  }

  void step() {
    // Reading mode stops the timer, and no later step restarts it.
    if (JWBookShelfManagement::shareManager().bReadingMode()) {
      stop();
      return;
    }
    // The addresses are read again only when none were read, e.g. after reset.
    if (!urls) urls = XRAdvertiseAppManage::shareManager().getVQDynamicAdImages();
    if (!urls || urls->empty()) {
      stop();
      return;
    }
    // With 3 addresses, an index of 3 wraps back to 0.
    if (index >= static_cast<int64_t>(urls->size())) index = 0;
    gfx::Image image = JWImageCacheManager::manager().imageForURL((*urls)[static_cast<size_t>(index)]);
    if (!image.isEmpty()) {
      if (auto view = cover.lock()) view->setImage(image);
    }
    // The index advances even when the image is not cached, so an image that is not cached yet is
    // skipped.
    ++index;
  }

  // The image loader's tag of this cover's images.
  std::string tag() const { return std::to_string(reinterpret_cast<uintptr_t>(this)); }
};

DynamicAdCover::DynamicAdCover() : state_(std::make_shared<State>()) {}

DynamicAdCover::~DynamicAdCover() { state_->stop(); }

void DynamicAdCover::start(const std::weak_ptr<ui::ImageView>& cover) {
  // The old timer is stopped first, so at most one runs. The index is kept, so the turn continues
  // where it left off.
  state_->stop();
  state_->cover = cover;
  std::weak_ptr<State> weak = state_;
  state_->timer =
      base::Timer::scheduled<State>(kInterval, true, weak, [](State& state, base::Timer&) { state.step(); });
  state_->urls = XRAdvertiseAppManage::shareManager().getVQDynamicAdImages();
  // The images are requested only when addresses exist.
  if (state_->urls) XRImageLoadManager::shareManage().loadImgWithUrls(*state_->urls, state_->tag());
}

void DynamicAdCover::stop() { state_->stop(); }

void DynamicAdCover::reset() {
  state_->stop();
  // The index is not reset here.
  state_->urls.reset();
}

void DynamicAdCover::step() { state_->step(); }

// A step that stops the turn clears the timer, so this turns false then.
bool DynamicAdCover::isRunning() const { return state_->timer != nullptr; }

const std::optional<std::vector<std::string>>& DynamicAdCover::urls() const { return state_->urls; }

gfx::Image DynamicAdCover::firstImage() const {
  if (!state_->urls || state_->urls->empty()) return {};
  return JWImageCacheManager::manager().imageForURL(state_->urls->front());
}

int64_t DynamicAdCover::nextIndex() const { return state_->index; }
