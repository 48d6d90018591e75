#pragma once
// A banner count: GET <maker api base>/api/banner_statistics with the common arguments and
// "gid" (decimal). Nothing in the system sends it.
#include <cstdint>
#include <memory>

#include "Utilites/Network/VQBaseRequest.h"

class VQBannerStatisticsRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQBannerStatisticsRequest> create(uint64_t generalizeId);

 protected:
  explicit VQBannerStatisticsRequest(uint64_t generalizeId);
};
