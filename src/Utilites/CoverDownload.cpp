/*
 * Drives one cover request at a time: start replaces the held request, a failure restarts that
 * same request while retries remain, and a picture that decodes is cached, released and shown.
 */
#include "Utilites/CoverDownload.h"

#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "ui/ImageView.h"

CoverDownload::~CoverDownload() { cancel(); }

void CoverDownload::start(const std::string& url) {
  // Returning before cancel leaves any running download in place.
  if (url.size() < 2) return;
  cancel();
  request_ = VQImageDownloadRequest::create(url);
  request_->start(weak_from_this(), &CoverDownload::requestCompleted, &CoverDownload::requestFailed);
}

void CoverDownload::cancel() {
  if (!request_) return;
  request_->cancel();
  request_.reset();
}

void CoverDownload::reset() {
  cancel();
  retries_ = kRetries;
}

// The answers of the download running: one withdrawn (cancel, another start) hands nothing over.
void CoverDownload::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  gfx::Image image = gfx::Image::fromData(request->receiveData());
  if (image.isEmpty()) return;
  JWImageCacheManager::manager().cacheImage(image, JWImageCacheManager::imageNameForURL(request->urlString()));
  request_.reset();
  if (auto cover = cover_.lock()) cover->setImage(image);
}

void CoverDownload::requestFailed(const std::shared_ptr<JWRequest>&) {
  if (retries_ > 0) {
    // Each failure spends one retry before restarting the same request, so kRetries of 3 gives
    // four tries in all; reset grants them again.
    --retries_;
    request_->start();
    return;
  }
  request_.reset();
}
