#pragma once
// Impressions of house ads: POST <maker api base>/api/ad_show_statistics (form) with the
// common arguments and "gids" = the shown ads' app ids joined by ",", "no_gid" when missing
// or empty. Fire and forget.
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/VQBaseRequest.h"

class VQAdvertiseShowStatisticsRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQAdvertiseShowStatisticsRequest> create(const std::optional<std::string>& generalizeIds);

 protected:
  explicit VQAdvertiseShowStatisticsRequest(const std::optional<std::string>& generalizeIds);
};
