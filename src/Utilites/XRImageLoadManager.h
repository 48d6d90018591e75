#pragma once
// Loads lists of image URLs into the image cache under a tag, one tag after the other, and
// announces each finished tag with "imgLoadManagerFinishedNoti" (no object, user info
// {"task_id": tag}) on a later turn of the main run loop. Images already cached are not
// requested; a tag with nothing missing is announced without any request. A tag's failed
// requests are retried twice in all (the retries are shared by its images). URLs added to
// the tag being loaded are requested at once and the tag is announced only when they have
// ended too. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilites/Network/JWRequest.h"

class VQImageDownloadRequest;

class XRImageLoadManager : public std::enable_shared_from_this<XRImageLoadManager> {
 public:
  static XRImageLoadManager& shareManage();
  // Releases the loader; its requests in flight are cancelled.
  static void destroy();
  ~XRImageLoadManager();

  void loadImgWithUrls(const std::vector<std::string>& urls, const std::string& notiTag);
  void loadImgWithUrls(const std::vector<std::string>& urls) { loadImgWithUrls(urls, "default"); }

  // An image's answer (each image request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

  bool isIdle() const { return bImgAllLoaded_; }
  const std::optional<std::string>& currentTag() const { return curTaskId_; }
  size_t pendingTagCount() const { return thumbnialTaskCenter_.size(); }

  XRImageLoadManager();

 private:
  void startLoadImage();
  void requestImages(const std::vector<std::string>& urls);
  void endRequest(const std::shared_ptr<JWRequest>& request);
  void finishTag();

  std::map<std::string, std::vector<std::string>> thumbnialTaskCenter_;
  std::optional<std::string> curTaskId_;
  std::vector<std::shared_ptr<VQImageDownloadRequest>> thumbnialRequestArray_;
  int64_t imgRequestCount_ = 0;
  int64_t retryCount_ = 0;
  bool bImgAllLoaded_ = true;
};
