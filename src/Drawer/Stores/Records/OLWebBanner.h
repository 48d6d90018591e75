#pragma once
// Which screen classes show the web banner: "ip4", "ip5" (numbers, read as truth values).
#include "Utilites/JWBaseDataObject.h"

class OLWebBanner : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  bool ip4Show() const { return ip4Show_; }
  bool ip5Show() const { return ip5Show_; }

 private:
  bool ip4Show_ = false;
  bool ip5Show_ = false;
};
