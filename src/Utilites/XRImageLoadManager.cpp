/*
 * Keeps a map from tags to URL lists and loads it one tag at a time, lowest key first.
 * startLoadImage picks the first tag, and requestImages starts downloads for the URLs not yet
 * cached. Each answer goes through endRequest, which calls finishTag when the last outstanding
 * request ends. finishTag posts the announcement, drops the tag and calls startLoadImage again, so
 * the chain runs until the map is empty. bImgAllLoaded_ tells loadImgWithUrls whether it must
 * start the chain itself.
 */
#include "Utilites/XRImageLoadManager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "base/Notifications.h"
#include "base/RunLoop.h"
#include "base/Shared.h"
#include "gfx/Image.h"
#include "Utilites/NotificationNames.h"

namespace {
// Holds the shared loader: shareManage creates it on first use and destroy empties the slot.
base::SharedSlot<XRImageLoadManager> gXRImageLoadManagerSlot;
}  // namespace

XRImageLoadManager& XRImageLoadManager::shareManage() {
  return *gXRImageLoadManagerSlot.get([] { return std::make_shared<XRImageLoadManager>(); });
}

void XRImageLoadManager::destroy() { gXRImageLoadManagerSlot.reset(); }

XRImageLoadManager::XRImageLoadManager() = default;

XRImageLoadManager::~XRImageLoadManager() {
  for (auto& r : thumbnialRequestArray_) r->cancel();
}

void XRImageLoadManager::loadImgWithUrls(const std::vector<std::string>& urls, const std::string& notiTag) {
  // URLs are appended, so a tag given twice before it finishes loads both lists.
  auto& list = thumbnialTaskCenter_[notiTag];
  list.insert(list.end(), urls.begin(), urls.end());
  // When idle, loading restarts from the map's first tag, which need not be the tag just added.
  if (bImgAllLoaded_) {
    startLoadImage();
  } else if (curTaskId_ == notiTag) {
    // The tag being loaded takes the new URLs in before it is announced.
    requestImages(urls);
  }
}

void XRImageLoadManager::requestImages(const std::vector<std::string>& urls) {
  auto& cache = JWImageCacheManager::manager();
  std::vector<std::shared_ptr<VQImageDownloadRequest>> made;
  for (const auto& url : urls) {
    // A cached image costs no request and does not count toward the tag.
    if (!cache.imageWithName(JWImageCacheManager::imageNameForURL(url)).isEmpty()) continue;
    made.push_back(VQImageDownloadRequest::create(url));
  }
  if (made.empty()) return;
  // The count is raised before any request starts, so even an answer that arrives during start
  // cannot bring it to zero while other requests are still unsent.
  imgRequestCount_ += static_cast<int64_t>(made.size());
  bImgAllLoaded_ = false;
  thumbnialRequestArray_.insert(thumbnialRequestArray_.end(), made.begin(), made.end());
  for (auto& r : made)
    r->start(weak_from_this(), &XRImageLoadManager::requestCompleted, &XRImageLoadManager::requestFailed);
}

void XRImageLoadManager::startLoadImage() {
  // Any request still listed is cancelled and forgotten before a new tag begins.
  for (auto& r : thumbnialRequestArray_) r->cancel();
  thumbnialRequestArray_.clear();
  imgRequestCount_ = 0;
  if (thumbnialTaskCenter_.empty()) {
    bImgAllLoaded_ = true;
    curTaskId_.reset();
    return;
  }
  auto next = thumbnialTaskCenter_.begin();
  curTaskId_ = next->first;
  // The two retries belong to the tag, not to each image: after three failures the first two
  // requests are resent and the third ends its request.
  retryCount_ = 2;
  std::vector<std::string> urls = next->second;
  requestImages(urls);
  // If every URL was already cached, no answer will come to end the tag, so it finishes here at
  // once.
  if (imgRequestCount_ == 0) finishTag();
}

void XRImageLoadManager::endRequest(const std::shared_ptr<JWRequest>& request) {
  auto it = std::find_if(thumbnialRequestArray_.begin(), thumbnialRequestArray_.end(),
                         [&](const auto& r) { return r.get() == request.get(); });
  if (it != thumbnialRequestArray_.end()) thumbnialRequestArray_.erase(it);
  // The count drops even for a request that is not in the list; the last one to end finishes the
  // tag.
  if (--imgRequestCount_ <= 0) finishTag();
}

void XRImageLoadManager::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  // Empty data, or bytes that do not decode to an image, are not cached but still end the request.
  if (!request->receiveData().empty()) {
    gfx::Image decoded = gfx::Image::fromData(request->receiveData());
    if (!decoded.isEmpty()) {
      JWImageCacheManager::manager().cacheImage(decoded, JWImageCacheManager::imageNameForURL(request->urlString()));
    }
  }
  endRequest(request);
}

void XRImageLoadManager::requestFailed(const std::shared_ptr<JWRequest>& request) {
  // A resent request stays in the list and the count is unchanged, so the tag waits for its new
  // answer.
  if (retryCount_ > 0) {
    --retryCount_;
    // Sent again with the same handlers.
    request->start();
    return;
  }
  endRequest(request);
}

void XRImageLoadManager::finishTag() {
  bImgAllLoaded_ = true;
  if (!curTaskId_) return;
  std::string tag = *curTaskId_;
  // The notification runs on a later main-loop turn, after this chain has already moved on to the
  // next tag.
  base::RunLoop::main().post([tag] {
    base::NotificationCenter::defaultCenter().post(notify::kImageLoadFinished, nullptr,
                                                   nlohmann::json{{"task_id", tag}});
  });
  // The tag is erased before startLoadImage runs, so it cannot be picked again as the first map
  // entry.
  thumbnialTaskCenter_.erase(tag);
  curTaskId_.reset();
  startLoadImage();
}
