/*
 * Builds the three invitation requests on top of VQBaseRequest and reads their JSON answers. Each
 * request has a protected constructor that sets its URL (and, for the two POST requests, the
 * method and one post argument), plus a create() that wraps it in a shared_ptr, because
 * make_shared cannot reach a protected constructor. inviteList() and inviteResOf() read the parsed
 * answer through parseResult().
 */
#include "OlderPanels/Rewards/VQInviteRequests.h"

#include <nlohmann/json.hpp>

#include "Ads/AdShowObject.h"
#include "OlderPanels/Records/VQInviteObj.h"
#include "Utilites/ToolUtility.h"

namespace {
// For example, "api/invite_use" becomes the base followed by "/api/invite_use/", including the
// trailing slash.
std::string inviteURL(const char* path) { return ToolUtility::makerApiBase() + "/" + path + "/"; }
}  // namespace

VQMyInviteListRequest::VQMyInviteListRequest() : VQBaseRequest(inviteURL("api/my_invite_list")) {}

std::shared_ptr<VQMyInviteListRequest> VQMyInviteListRequest::create() {
  return std::shared_ptr<VQMyInviteListRequest>(new VQMyInviteListRequest());
}

std::optional<std::vector<std::shared_ptr<VQInviteObj>>> VQMyInviteListRequest::inviteList() const {
  auto answer = parseResult();
  if (!answer || !answer->is_object()) return std::nullopt;
  auto results = answer->find("results");
  if (results == answer->end() || !results->is_array()) return std::nullopt;
  std::vector<std::shared_ptr<VQInviteObj>> list;
  // Every array element becomes one object, whatever its shape. An empty array gives an empty list
  // rather than nullopt.
  for (const auto& entry : *results) list.push_back(JWBaseDataObject::withDictionary<VQInviteObj>(entry));
  return list;
}

VQInviteUseRequest::VQInviteUseRequest(const std::string& inviteCode) : VQBaseRequest(inviteURL("api/invite_use")) {
  setRequestMethod("POST");
  postArguments()["inviteCode"] = inviteCode;
}

std::shared_ptr<VQInviteUseRequest> VQInviteUseRequest::create(const std::string& inviteCode) {
  return std::shared_ptr<VQInviteUseRequest>(new VQInviteUseRequest(inviteCode));
}

VQInvitePointsGetRequest::VQInvitePointsGetRequest(const std::string& sonUUID)
    : VQBaseRequest(inviteURL("api/get_invite_points")) {
  setRequestMethod("POST");
  postArguments()["son_uuid"] = sonUUID;
}

std::shared_ptr<VQInvitePointsGetRequest> VQInvitePointsGetRequest::create(const std::string& sonUUID) {
  return std::shared_ptr<VQInvitePointsGetRequest>(new VQInvitePointsGetRequest(sonUUID));
}

std::shared_ptr<VQInviteRes> inviteResOf(const JWRequest& request) {
  auto answer = request.parseResult();
  if (!answer || !answer->is_object()) return nullptr;
  // A missing answer, or one that is not an object, gives nullptr.
  return JWBaseDataObject::withDictionary<VQInviteRes>(*answer);
}
