/*
 * Backs one cover slot. load shows a cached image at once, or else starts a single download whose
 * completion caches the image and shows it. Only one request is held at a time, and the destructor
 * cancels it.
 */
#include "Store/StoreCoverLoader.h"

#include "Utilites/JWImageCacheManager.h"
#include "Utilites/NSStringEx.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "ui/ImageView.h"

std::shared_ptr<StoreCoverLoader> StoreCoverLoader::create(std::weak_ptr<ui::ImageView> target) {
  // Built with new because the constructor is private; being owned by a shared_ptr is what lets
  // load hand weak_from_this to the request.
  return std::shared_ptr<StoreCoverLoader>(new StoreCoverLoader(std::move(target)));
}

StoreCoverLoader::~StoreCoverLoader() { cancel(); }

bool StoreCoverLoader::load(const std::string& url) {
  if (url.empty() || NSStringEx::isEndWithString(url, "url=")) return false;
  gfx::Image cached = JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(url));
  if (!cached.isEmpty()) {
    // Cancelling here stops an earlier, slower download from later replacing the cached image just
    // shown.
    cancel();
    if (auto view = target_.lock()) view->setImage(cached);
    return true;
  }
  cancel();
  request_ = VQImageDownloadRequest::create(url);
  request_->start(weak_from_this(), &StoreCoverLoader::requestCompleted, &StoreCoverLoader::requestFailed);
  return true;
}

void StoreCoverLoader::cancel() {
  if (!request_) return;
  request_->cancel();
  request_.reset();
}

void StoreCoverLoader::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  request_.reset();
  gfx::Image image = gfx::Image::fromData(request->receiveData());
  if (image.isEmpty()) return;
  // The image is cached under the hash name of the request's address, so a later load of that
  // address finds it in the cache.
  JWImageCacheManager::manager().cacheImage(image, JWImageCacheManager::imageNameForURL(request->urlString()));
  if (auto view = target_.lock()) view->setImage(image);
}

void StoreCoverLoader::requestFailed(const std::shared_ptr<JWRequest>&) { request_.reset(); }
