#pragma once
// The invitation requests only the invitation pages send, on the maker's fixed API base with
// the common arguments (the installation is known to the server by its "uuid"):
//   GET  <base>/api/my_invite_list/                          {"results": [VQInviteObj]}
//   POST <base>/api/invite_use/        "inviteCode" = code   {"status", "detail"} (VQInviteRes)
//   POST <base>/api/get_invite_points/ "son_uuid" = uuid     {"status", "detail"} (VQInviteRes)
#include <memory>
#include <string>
#include <vector>

#include "Utilites/Network/VQBaseRequest.h"

class VQInviteObj;
class VQInviteRes;

class VQMyInviteListRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQMyInviteListRequest> create();
  // The entries of an answer object's "results" array; nullopt for any other answer.
  std::optional<std::vector<std::shared_ptr<VQInviteObj>>> inviteList() const;

 protected:
  VQMyInviteListRequest();
};

class VQInviteUseRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQInviteUseRequest> create(const std::string& inviteCode);

 protected:
  explicit VQInviteUseRequest(const std::string& inviteCode);
};

class VQInvitePointsGetRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQInvitePointsGetRequest> create(const std::string& sonUUID);

 protected:
  explicit VQInvitePointsGetRequest(const std::string& sonUUID);
};

// The answer of the use and claim requests, when it is a JSON object.
std::shared_ptr<VQInviteRes> inviteResOf(const JWRequest& request);
