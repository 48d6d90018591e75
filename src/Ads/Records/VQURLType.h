#pragma once
// The jump target of a house ad: "appstore" (the link opens a store page), "shortlink" and
// "appid" (the store id of the advertised app).
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQURLType : public JWBaseDataObject {
 public:
  VQURLType() = default;
  void initWithDictionary(const Json& dict) override;
  // All three keys ("appid" as "" when there is none).
  std::optional<Json> proxyForJson() const override;

  bool bAppstore() const { return bAppstore_; }
  void setBAppstore(bool on) { bAppstore_ = on; }
  bool bShortLink() const { return bShortLink_; }
  void setBShortLink(bool on) { bShortLink_ = on; }
  const std::string& appID() const { return appID_; }  // "" when none
  void setAppID(std::string id) { appID_ = std::move(id); }

 private:
  bool bAppstore_ = false;
  bool bShortLink_ = false;
  std::string appID_;
};
