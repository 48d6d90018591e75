/*
 * Builds the POST that counts one house-ad click, with "gid" in the form body; the caller starts
 * the created request.
 */
#include "Ads/VQAdvertiseStatisticsRequest.h"

#include "Utilites/ToolUtility.h"

VQAdvertiseStatisticsRequest::VQAdvertiseStatisticsRequest(const std::optional<std::string>& generalizeId)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/advertise_statistics") {
  setRequestMethod("POST");
  // nullopt and "" both map to "no_gid"; any other id is sent as given.
  postArguments()["gid"] = generalizeId && !generalizeId->empty() ? *generalizeId : "no_gid";
}

std::shared_ptr<VQAdvertiseStatisticsRequest> VQAdvertiseStatisticsRequest::create(
    const std::optional<std::string>& generalizeId) {
  return std::shared_ptr<VQAdvertiseStatisticsRequest>(new VQAdvertiseStatisticsRequest(generalizeId));
}
