#pragma once
// The download of a tile's cover picture into its image view: a failed try is tried again up to
// three times, a picture that arrives is cached under its address's name and shown, and an answer
// that is no picture is dropped (the request stays held and is not tried again). Starting another
// download withdraws the one running. The tile holds it; the request holds it weakly.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Utilites/Network/JWRequest.h"

class VQImageDownloadRequest;
namespace ui {
class ImageView;
}

class CoverDownload : public JWRequestDelegate, public std::enable_shared_from_this<CoverDownload> {
 public:
  static constexpr int64_t kRetries = 3;

  ~CoverDownload() override;
  void setCover(std::weak_ptr<ui::ImageView> cover) { cover_ = std::move(cover); }
  // Nothing for an address shorter than two characters.
  void start(const std::string& url);
  // Withdraws the running download; the retries left stay as they are.
  void cancel();
  // Withdraws it and grants the retries again (a reused tile).
  void reset();

  const std::shared_ptr<VQImageDownloadRequest>& request() const { return request_; }
  int64_t retriesLeft() const { return retries_; }

  void requestCompleted(const std::shared_ptr<JWRequest>& request) override;
  void requestFailed(const std::shared_ptr<JWRequest>& request) override;

 private:
  std::weak_ptr<ui::ImageView> cover_;
  std::shared_ptr<VQImageDownloadRequest> request_;
  int64_t retries_ = kRetries;
};
