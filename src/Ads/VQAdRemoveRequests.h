#pragma once
// The two requests of the ad-free state, on the maker's fixed API base with the common
// arguments: the invitation code (the user's id at the server) and the ad-free period of an id.
#include <memory>
#include <string>

#include "Ads/AdShowObject.h"
#include "Utilites/Network/VQBaseRequest.h"

// GET <maker api base>/api/invite_code/ → {"status", "invite_code", "ad_show_type"}.
class VQInviteCodeRequest : public VQBaseRequest {
 public:
  static std::shared_ptr<VQInviteCodeRequest> create();
  // The code of an object answer; nullptr for any other answer.
  std::shared_ptr<VQInviteCode> inviteCode() const;

 protected:
  VQInviteCodeRequest();
};

// GET <maker api base>/api/adremove_time/<user id> → {"status", "cur_time", "start_time", "end_time"}.
class VQAdRemoveTimeRequest : public VQBaseRequest {
 public:
  // Null for an empty id.
  static std::shared_ptr<VQAdRemoveTimeRequest> createWithUserId(const std::string& userId);
  // The period of an object answer; nullptr for any other answer.
  std::shared_ptr<AdRemoveObject> period() const;

 protected:
  explicit VQAdRemoveTimeRequest(const std::string& userId);
};
