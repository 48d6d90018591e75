/*
 * Builds the POST that counts house-ad impressions. Its only work is choosing the "gids" form
 * value, and the caller starts the returned request.
 */
#include "Ads/VQAdvertiseShowStatisticsRequest.h"

#include "Utilites/ToolUtility.h"

VQAdvertiseShowStatisticsRequest::VQAdvertiseShowStatisticsRequest(const std::optional<std::string>& generalizeIds)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/ad_show_statistics") {
  setRequestMethod("POST");
  // A missing list and an empty list both send "no_gid", so the field is never empty.
  postArguments()["gids"] = generalizeIds && !generalizeIds->empty() ? *generalizeIds : "no_gid";
}

std::shared_ptr<VQAdvertiseShowStatisticsRequest> VQAdvertiseShowStatisticsRequest::create(
    const std::optional<std::string>& generalizeIds) {
  return std::shared_ptr<VQAdvertiseShowStatisticsRequest>(new VQAdvertiseShowStatisticsRequest(generalizeIds));
}
