/*
 * A single photo whose image is given directly, read from a file path, or downloaded from a URL.
 * loadUnderlyingImageAndNotify() picks the source. Every route, success or failure, ends in
 * imageLoadingComplete(), which posts kPhotoLoadingDidEnd with the photo on the main thread's
 * notification centre. unloadUnderlyingImage() frees the image of file and URL photos, and a later
 * load fetches it again.
 */
#include "OlderPanels/Gallery/QGPhoto.h"

#include "Utilites/JWImageCacheManager.h"
#include "Utilites/Network/VQImageDownloadRequest.h"
#include "base/Dispatch.h"
#include "base/Files.h"
#include "base/Notifications.h"
#include "Utilites/NotificationNames.h"

std::shared_ptr<QGPhoto> QGPhoto::photoWithImage(const gfx::Image& image) {
  // The factories create photos inside a shared_ptr, since loading calls shared_from_this() and
  // weak_from_this().
  auto photo = std::shared_ptr<QGPhoto>(new QGPhoto());
  photo->underlyingImage_ = image;
  return photo;
}

std::shared_ptr<QGPhoto> QGPhoto::photoWithFilePath(const std::string& path) {
  auto photo = std::shared_ptr<QGPhoto>(new QGPhoto());
  photo->photoPath_ = path;
  return photo;
}

std::shared_ptr<QGPhoto> QGPhoto::photoWithURL(const std::string& url) {
  auto photo = std::shared_ptr<QGPhoto>(new QGPhoto());
  photo->photoURL_ = url;
  return photo;
}

QGPhoto::~QGPhoto() { cancelDownload(); }

void QGPhoto::cancelDownload() {
  if (!download_) return;
  // The delegate is cleared before cancelling, so the cancelled request reports nothing back to
  // this photo.
  download_->setDelegate({});
  download_->cancel();
  download_.reset();
}

void QGPhoto::loadUnderlyingImageAndNotify() {
  loadingInProgress_ = true;
  // An image already held is announced without reading anything: the image of a photo made from an
  // image, or one loaded earlier and not unloaded.
  if (!underlyingImage_.isEmpty()) {
    imageLoadingComplete();
    return;
  }
  if (photoPath_) {
    // The load holds the photo until its result is stored, even when unloaded meanwhile.
    auto self = shared_from_this();
    // The file is read and decoded on a background queue; the result is stored and announced on
    // the main thread.
    base::async(base::Queue::Default, [self, path = *photoPath_] {
      gfx::Image image;
      // A file that cannot be read or decoded leaves an empty image, which is still announced.
      if (auto bytes = base::readFile(path)) image = gfx::Image::fromData(*bytes);
      base::postOnMain([self, image] {
        self->underlyingImage_ = image;
        self->imageLoadingComplete();
      });
    });
    return;
  }
  if (photoURL_) {
    auto cached = JWImageCacheManager::manager().imageWithName(JWImageCacheManager::imageNameForURL(*photoURL_));
    if (!cached.isEmpty()) {
      underlyingImage_ = cached;
      imageLoadingComplete();
      return;
    }
    // Any earlier download is cancelled, so only the newest request's answer is accepted (see the
    // checks in requestCompleted and requestFailed).
    cancelDownload();
    download_ = VQImageDownloadRequest::create(*photoURL_);
    download_->setDelegate(weak_from_this());
    download_->start();
    return;
  }
  underlyingImage_ = gfx::Image();
  imageLoadingComplete();
}

void QGPhoto::requestCompleted(const std::shared_ptr<JWRequest>& request) {
  // An answer from a request other than the current download is ignored.
  if (request != download_) return;
  download_.reset();
  underlyingImage_ = gfx::Image::fromData(request->receiveData());
  // Only a picture that decodes is put in the cache, though either way the end of the load is
  // announced.
  if (!underlyingImage_.isEmpty())
    JWImageCacheManager::manager().cacheImage(underlyingImage_,
                                              JWImageCacheManager::imageNameForURL(request->urlString()));
  imageLoadingComplete();
}

void QGPhoto::requestFailed(const std::shared_ptr<JWRequest>& request) {
  if (request != download_) return;
  download_.reset();
  underlyingImage_ = gfx::Image();
  imageLoadingComplete();
}

void QGPhoto::unloadUnderlyingImage() {
  loadingInProgress_ = false;
  cancelDownload();
  // A photo made from an image has no source to load it from again, so it keeps its image.
  if (photoPath_ || photoURL_) underlyingImage_ = gfx::Image();
}

// Images come decoded from their bytes, so the end of a load is announced at once.
void QGPhoto::imageLoadingComplete() {
  loadingInProgress_ = false;
  base::NotificationCenter::defaultCenter().post(notify::kPhotoLoadingDidEnd, static_cast<QGPhotoProtocol*>(this));
}
