#pragma once
// A plain GET of an image URL exactly as given: both argument tables are emptied, so no
// common argument is sent. The consumer reads the image bytes from receiveData.
#include <memory>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class VQImageDownloadRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQImageDownloadRequest> create(std::string urlString);

 protected:
  explicit VQImageDownloadRequest(std::string urlString);
};
