#pragma once
// One installation that used the user's invitation code, as the maker's invitation list gives
// it: "uuid" (the invited installation), "parent_uuid" (the inviter), "cur_get" (the invited
// side has its reward, so the inviter may claim), "parent_get" (the inviter has claimed) and
// "client_id". A value of another kind is ignored. Read only.
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQInviteObj : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;

  const std::string& UUID() const { return uuid_; }
  const std::string& parentUUID() const { return parentUUID_; }
  bool curGet() const { return curGet_; }
  bool parentGet() const { return parentGet_; }
  void setParentGet(bool on) { parentGet_ = on; }
  const std::string& clientId() const { return clientId_; }

  // The inviter may claim the reward for this installation.
  bool claimable() const { return curGet_ && !parentGet_; }

 private:
  std::string uuid_;
  std::string parentUUID_;
  bool curGet_ = false;
  bool parentGet_ = false;
  std::string clientId_;
};
