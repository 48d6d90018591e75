/*
 * A GET request to the banner statistics path that carries the id as "gid" besides the common
 * arguments; it is made only through create.
 */
#include "Utilites/Network/VQBannerStatisticsRequest.h"

#include "Utilites/ToolUtility.h"

VQBannerStatisticsRequest::VQBannerStatisticsRequest(uint64_t generalizeId)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/banner_statistics") {
  // Only the GET table gets "gid".
  getArguments()["gid"] = std::to_string(generalizeId);
}

std::shared_ptr<VQBannerStatisticsRequest> VQBannerStatisticsRequest::create(uint64_t generalizeId) {
  return std::shared_ptr<VQBannerStatisticsRequest>(new VQBannerStatisticsRequest(generalizeId));
}
