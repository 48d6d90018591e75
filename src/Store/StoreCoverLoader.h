#pragma once
// One cover slot of a store screen: shows the image cached under the address's hash name at
// once, or loads the address with a VQImageDownloadRequest (cancelling the slot's previous
// one) and, when the answer makes an image, caches it under that name and shows it. An
// address ending in "url=" (the image relay without a target) is never requested; a failed
// or undecodable load leaves the slot as it was. Main thread.
#include <memory>
#include <string>

#include "Utilites/Network/JWRequest.h"

namespace ui {
class ImageView;
}
class VQImageDownloadRequest;

class StoreCoverLoader : public std::enable_shared_from_this<StoreCoverLoader> {
 public:
  static std::shared_ptr<StoreCoverLoader> create(std::weak_ptr<ui::ImageView> target);
  ~StoreCoverLoader();

  // False when the address is ignored (empty or ending in "url=").
  bool load(const std::string& url);
  void cancel();
  // The request under way, or null.
  const std::shared_ptr<VQImageDownloadRequest>& request() const { return request_; }

  // The cover's answer (the request is sent with these two).
  void requestCompleted(const std::shared_ptr<JWRequest>& request);
  void requestFailed(const std::shared_ptr<JWRequest>& request);

 private:
  explicit StoreCoverLoader(std::weak_ptr<ui::ImageView> target) : target_(std::move(target)) {}
  std::weak_ptr<ui::ImageView> target_;
  std::shared_ptr<VQImageDownloadRequest> request_;
};
