#pragma once
// One click of a house ad: POST <maker api base>/api/advertise_statistics (form) with the
// common arguments and "gid" = the ad's app id, "no_gid" when it is missing or empty.
// Fire and forget: the transport keeps the request alive until it ends.
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class VQAdvertiseStatisticsRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQAdvertiseStatisticsRequest> create(const std::optional<std::string>& generalizeId);

 protected:
  explicit VQAdvertiseStatisticsRequest(const std::optional<std::string>& generalizeId);
};
