#pragma once
// The photos of the gallery. QGPhotoProtocol is what the browser asks of every photo; QGPhoto
// holds one image given directly, as a file path or as a URL and loads it on demand (a file
// on a background thread; a URL from the image cache, else downloaded and cached). Every load
// ends with one "QGPHOTO_LOADING_DID_END_NOTIFICATION" (object: the photo) on the main thread;
// the photo's image tells success from failure. Main thread, but for the file read.
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/JWRequest.h"
#include "gfx/Image.h"

class VQImageDownloadRequest;

class QGPhotoProtocol {
 public:
  virtual ~QGPhotoProtocol() = default;
  // The loaded image, or an empty one.
  virtual gfx::Image underlyingImage() const = 0;
  virtual void loadUnderlyingImageAndNotify() = 0;
  virtual void unloadUnderlyingImage() = 0;
  // Whether the photo answers caption() at all.
  virtual bool respondsToCaption() const { return false; }
  virtual std::optional<std::string> caption() const { return std::nullopt; }
};

class QGPhoto : public QGPhotoProtocol, public JWRequestDelegate, public std::enable_shared_from_this<QGPhoto> {
 public:
  static std::shared_ptr<QGPhoto> photoWithImage(const gfx::Image& image);
  static std::shared_ptr<QGPhoto> photoWithFilePath(const std::string& path);
  static std::shared_ptr<QGPhoto> photoWithURL(const std::string& url);
  ~QGPhoto() override;

  gfx::Image underlyingImage() const override { return underlyingImage_; }
  void setUnderlyingImage(const gfx::Image& image) { underlyingImage_ = image; }
  void loadUnderlyingImageAndNotify() override;
  void unloadUnderlyingImage() override;
  bool respondsToCaption() const override { return true; }
  std::optional<std::string> caption() const override { return caption_; }
  void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }
  bool loadingInProgress() const { return loadingInProgress_; }
  const std::optional<std::string>& photoPath() const { return photoPath_; }
  const std::optional<std::string>& photoURL() const { return photoURL_; }

  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

 private:
  QGPhoto() = default;
  void imageLoadingComplete();
  void cancelDownload();
  std::optional<std::string> photoPath_;
  std::optional<std::string> photoURL_;
  gfx::Image underlyingImage_;
  std::optional<std::string> caption_;
  bool loadingInProgress_ = false;
  std::shared_ptr<VQImageDownloadRequest> download_;
};
