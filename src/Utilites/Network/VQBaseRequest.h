#pragma once
// The base of every request to the maker's server. From creation on, both argument tables
// hold the common arguments ("format", "devicetype", "ver", "appid", "net_status", "apptype",
// "sversion", "uuid"); subclasses add theirs to the table of their method afterwards. The
// answer is JSON, or JSON scrambled with ASEncrpy. Main thread.
#include <memory>
#include <optional>
#include <string>

#include "Utilites/Network/JWRequest.h"

class VQBaseRequest : public JWRequest {
 public:
  // The maker's application id, also the name of the online-parameter file.
  static constexpr const char* kAppId = "nokaru_rd1";

  static std::shared_ptr<VQBaseRequest> create(std::string urlString);

  // Each also stores the value in both tables ("devicetype", "ver", "appid").
  const std::string& deviceType() const { return deviceType_; }
  void setDeviceType(std::string value);
  const std::string& ver() const { return ver_; }
  void setVer(std::string value);
  const std::string& appid() const { return appid_; }
  void setAppid(std::string value);

  // "net_status": "1" when the network status is 2 (Wi-Fi) now, else "0".
  void setNetworkStatus();
  void setAppType();     // "apptype" = "xs"
  void setSysVersion();  // "sversion" = the system version
  // "uuid": the user default "AdvertiseIdentifier" when longer than one character, else the
  // platform's advertising identifier.
  void setUUID();
  static std::string getOpenUdid();
  static std::string getSysVersion();

  // The answer parsed leniently (comments, trailing text, ...). An answer that reads as a
  // plain value (number, text, ...) rather than an object or a list is tried unscrambled as
  // well, and the object or list that gives wins: a scrambled answer may begin with a digit
  // or a quote. Else the unscrambled answer parsed; nullopt when neither gives a value.
  std::optional<Json> parseBody(std::string_view body) const override;
  // "detail" of an object answer when it is a text.
  std::optional<std::string> errorText() const override;

 protected:
  explicit VQBaseRequest(std::string urlString);
  // Stores a value under `key` in both tables.
  void setCommonArgument(const std::string& key, const std::string& value);

 private:
  std::string deviceType_;
  std::string ver_;
  std::string appid_;
};
