#pragma once
// The maker server's point rules and invitation scheme, beside the maker routes:
//   GET  /api/point_rule               the rules of <catalogue>/maker/point_rules.json
//                                      ({"results": [{"name", "points", "rule_type"}]})
//   GET  /api/my_invite_list/          the installations that used this installation's code
//                                      ({"results": [{"uuid", "parent_uuid", "cur_get",
//                                      "parent_get", "client_id"}]})
//   POST /api/invite_use/              form "inviteCode": {"status": 0} for a code of the
//                                      catalogue's "codes" used for the first time; else a
//                                      status above 0 with a "detail" text (own code, unknown
//                                      code, a second use)
//   POST /api/get_invite_points/       form "son_uuid": {"status": 0} once per claimable entry
//                                      ("cur_get" true, "parent_get" false), which becomes
//                                      claimed; else a status above 0 with a "detail"
//   GET  /wall/api/generalize         the house ads of <catalogue>/maker/app_wall.json of the
//                                      "type" asked for (one type), a "cover" or "link" beginning
//                                      with "/" made absolute: the app wall's scene points its
//                                      maker base at "/wall", so the shelf's list stays as it is
// The invitation state starts from <catalogue>/maker/invites.json ({"own_code", "codes",
// "invites"}) and lives in the server; a test may replace it with setInvites.
#include <memory>
#include <string>

#include "standin/StandinServer.h"

namespace standin {

class InviteState {
 public:
  virtual ~InviteState() = default;
  // `jsonText`: an object like the catalogue file.
  virtual void setInvites(const std::string& jsonText) = 0;
  // The list as the server would answer it now (JSON text).
  virtual std::string inviteList() const = 0;
};

std::shared_ptr<InviteState> installRewardRoutes(StandinServer& server);

}  // namespace standin
