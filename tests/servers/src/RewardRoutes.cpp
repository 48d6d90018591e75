/*
 * Holds the reward API's invite state in a mutex-guarded Invites object and registers the
 * point-rule, app-wall ad list, invite list, invite-use and invite-point claim routes. The state
 * is seeded from maker/invites.json at install time. The shared InviteState handed back can
 * replace it through setInvites, which also forgets which installations have used a code. Claims
 * change the held state in place, so later requests and inviteList see the updated parent_get
 * flags.
 */
#include "standin/RewardRoutes.h"

#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include <base/Json.h>

#include "standin/RouteSupport.h"

namespace standin {
namespace {
using nlohmann::json;

// A flag written as a boolean or a number.
bool truthy(const json& entry, const char* key) {
  // A missing key or a string is false. Numbers are true when nonzero, e.g. 1 or 0.5.
  auto it = entry.find(key);
  if (it == entry.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  return it->is_number() && it->get<double>() != 0;
}

class Invites : public InviteState {
 public:
  // Text that does not parse to an object leaves an empty state.
  void setInvites(const std::string& jsonText) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto parsed = base::parseJsonLenient(jsonText);
    state_ = parsed && parsed->is_object() ? *parsed : json::object();
    usedBy_.clear();
  }
  std::string inviteList() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return listLocked().dump();
  }

  json list() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listLocked();
  }

  // The checks run in order, giving status 1 for an empty code, 2 for the state's own_code, 3 for
  // a code not in "codes" and 4 for an installation that already used one. Because an empty code
  // is refused first, a missing own_code (read as "") never blocks a code. The installation is
  // recorded only after every check passes, so refused attempts use nothing up.
  json use(const std::string& code, const std::string& installation) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code.empty()) return refusal(1, "请输入邀请码");
    if (code == textOf(state_, "own_code")) return refusal(2, "不能使用自己的邀请码");
    bool known = false;
    if (auto it = state_.find("codes"); it != state_.end() && it->is_array())
      for (const auto& c : *it) known = known || (c.is_string() && c.get<std::string>() == code);
    if (!known) return refusal(3, "邀请码不存在");
    if (!usedBy_.insert(installation).second) return refusal(4, "已经使用过邀请码");
    return json{{"status", 0}, {"detail", ""}};
  }

  // Finds the first invites entry whose uuid equals son; an empty son matches an entry without a
  // uuid. The friend must have cur_get and the parent must not yet have parent_get. Setting
  // parent_get in the held state makes a second claim answer 7.
  json claim(const std::string& son) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = state_.find("invites");
    if (it != state_.end() && it->is_array()) {
      for (auto& entry : *it) {
        if (!entry.is_object() || textOf(entry, "uuid") != son) continue;
        const bool cur = truthy(entry, "cur_get"), parent = truthy(entry, "parent_get");
        if (!cur) return refusal(6, "好友还没有领取奖励");
        if (parent) return refusal(7, "奖励已经领取过了");
        entry["parent_get"] = true;
        return json{{"status", 0}, {"detail", ""}};
      }
    }
    return refusal(5, "没有这个邀请");
  }

 private:
  static json refusal(int status, const std::string& detail) { return json{{"status", status}, {"detail", detail}}; }
  // The caller must already hold mutex_. The invites array is copied into the answer.
  json listLocked() const {
    auto it = state_.find("invites");
    return json{{"results", it != state_.end() && it->is_array() ? *it : json::array()}};
  }

  mutable std::mutex mutex_;
  json state_ = json::object();
  std::set<std::string> usedBy_;
};

}  // namespace

std::shared_ptr<InviteState> installRewardRoutes(StandinServer& server) {
  const std::filesystem::path catalogue = server.catalogue();
  auto invites = std::make_shared<Invites>();
  // The parsed file is dumped and parsed again by setInvites, which also takes the lock.
  if (auto file = readCatalogueJson(catalogue / "maker" / "invites.json")) invites->setInvites(file->dump());

  server.route("GET", "/api/point_rule/?", [catalogue](const net::ServerRequest&, net::ServerResponse& res) {
    auto rules = readCatalogueJson(catalogue / "maker" / "point_rules.json");
    if (!rules) return notFound(res);
    answerJson(res, *rules);
  });
  // The app wall's variant of the house-ad list, for a client whose maker base is "/wall".
  server.route("GET", "/wall/api/generalize", [catalogue](const net::ServerRequest& req, net::ServerResponse& res) {
    auto all = readCatalogueJson(catalogue / "maker" / "app_wall.json");
    if (!all || !all->is_array()) return notFound(res);
    const std::string type = req.param("type").value_or("");
    const std::string host = hostOf(req);
    json results = json::array();
    for (auto ad : *all) {
      if (!ad.is_object() || std::to_string(ad.value("gen_type", int64_t{-1})) != type) continue;
      for (const char* key : {"cover", "link"}) {
        const std::string value = textOf(ad, key);
        if (!value.empty() && value[0] == '/') ad[key] = host + value;
      }
      results.push_back(ad);
    }
    answerJson(res, json{{"count", results.size()}, {"results", results}});
  });
  server.route("GET", "/api/my_invite_list/",
               [invites](const net::ServerRequest&, net::ServerResponse& res) { answerJson(res, invites->list()); });
  server.route("POST", "/api/invite_use/", [invites](const net::ServerRequest& req, net::ServerResponse& res) {
    answerJson(res, invites->use(req.param("inviteCode").value_or(""), req.param("uuid").value_or("")));
  });
  server.route("POST", "/api/get_invite_points/", [invites](const net::ServerRequest& req, net::ServerResponse& res) {
    answerJson(res, invites->claim(req.param("son_uuid").value_or("")));
  });
  return invites;
}

}  // namespace standin
