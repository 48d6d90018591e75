/*
 * Builds the two ad-free requests on the maker API base and turns their parsed answers into
 * records. Each request is made only through its factory as a shared_ptr, is started elsewhere and
 * is read after it ends.
 */
#include "Ads/VQAdRemoveRequests.h"

#include "Utilites/ToolUtility.h"
#include "base/UrlCoding.h"

VQInviteCodeRequest::VQInviteCodeRequest() : VQBaseRequest(ToolUtility::makerApiBase() + "/api/invite_code/") {}

std::shared_ptr<VQInviteCodeRequest> VQInviteCodeRequest::create() {
  return std::shared_ptr<VQInviteCodeRequest>(new VQInviteCodeRequest());
}

VQAdRemoveTimeRequest::VQAdRemoveTimeRequest(const std::string& userId)
    : VQBaseRequest(ToolUtility::makerApiBase() + "/api/adremove_time/" + base::urlEncode(userId)) {}

std::shared_ptr<VQAdRemoveTimeRequest> VQAdRemoveTimeRequest::createWithUserId(const std::string& userId) {
  if (userId.empty()) return nullptr;
  return std::shared_ptr<VQAdRemoveTimeRequest>(new VQAdRemoveTimeRequest(userId));
}

std::shared_ptr<VQInviteCode> VQInviteCodeRequest::inviteCode() const {
  auto result = parseResult();
  // Each call parses the result again, and a missing or non-object answer yields null rather than
  // a record.
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<VQInviteCode>(*result);
}

std::shared_ptr<AdRemoveObject> VQAdRemoveTimeRequest::period() const {
  auto result = parseResult();
  if (!result || !result->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<AdRemoveObject>(*result);
}
