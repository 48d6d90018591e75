#pragma once
// One house ad of the maker's server (or a network ad in the same form). Keys: "id",
// "name", "cover", "points", "link", "app_id", "gen_type" (slot type), "weight",
// "gmt_create", "ext_info_1", "ext_info_2", "ext_info_3" (JSON text of a VQURLType),
// "clicked". A key is taken only when its value has the expected kind. Texts are "" when absent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ads/Records/VQURLType.h"
#include "Utilites/JWBaseDataObject.h"

class VQAdvertiseApp : public JWBaseDataObject {
 public:
  // This application's own id, which the house-ad lists leave out.
  static constexpr const char* kOwnAppId = "nokaru_rd1";

  VQAdvertiseApp() = default;
  void initWithDictionary(const Json& dict) override;
  // Every key; "ext_info_1..3" only when extInfo1 is set, and then all three.
  std::optional<Json> proxyForJson() const override;

  uint64_t aId() const { return aId_; }
  void setAId(uint64_t id) { aId_ = id; }
  const std::string& name() const { return name_; }
  void setName(std::string v) { name_ = std::move(v); }
  const std::string& coverURL() const { return coverURL_; }
  void setCoverURL(std::string v) { coverURL_ = std::move(v); }
  int64_t point() const { return point_; }
  void setPoint(int64_t v) { point_ = v; }
  const std::string& appURL() const { return appURL_; }
  void setAppURL(std::string v) { appURL_ = std::move(v); }
  const std::string& appId() const { return appId_; }
  void setAppId(std::string v) { appId_ = std::move(v); }
  int64_t adType() const { return adType_; }
  void setAdType(int64_t v) { adType_ = v; }
  int32_t weight() const { return weight_; }
  void setWeight(int32_t v) { weight_ = v; }
  const std::string& createdDate() const { return createdDate_; }
  void setCreatedDate(std::string v) { createdDate_ = std::move(v); }
  const std::optional<std::string>& extInfo1() const { return extInfo1_; }
  void setExtInfo1(std::optional<std::string> v) { extInfo1_ = std::move(v); }
  const std::optional<std::string>& extInfo2() const { return extInfo2_; }
  void setExtInfo2(std::optional<std::string> v) { extInfo2_ = std::move(v); }
  const std::optional<std::string>& extInfo3() const { return extInfo3_; }
  void setExtInfo3(std::optional<std::string> v) { extInfo3_ = std::move(v); }
  bool clicked() const { return clicked_; }
  void setClicked(bool v) { clicked_ = v; }

  // "<slot type>_<id>" (slot 60, id 12: "60_12").
  std::string strKey() const;
  // The image cache name of the cover: the decimal hash of coverURL.
  std::string getImgCacheName() const;
  // createdDate before its first "T"; nullopt without a "T".
  std::optional<std::string> getDate() const;
  // The jump target from extInfo3 (at least 4 characters, a JSON object), else null.
  std::shared_ptr<VQURLType> getURLType() const;
  // Slot 80 only: extInfo1 as a JSON list of image URLs, when it holds at least one text.
  std::optional<std::vector<std::string>> getImgURLs() const;
  // With an id of at least 3 characters: a store target with that id becomes extInfo3.
  void setiTunesID(const std::string& appId);
  // A user-defaults flag keyed by the decimal hash of name.
  bool bInstalled() const;
  void setInstalled() const;

 private:
  uint64_t aId_ = 0;
  std::string name_;
  std::string coverURL_;
  int64_t point_ = 0;
  std::string appURL_;
  std::string appId_;
  int64_t adType_ = 0;
  int32_t weight_ = 0;
  std::string createdDate_;
  std::optional<std::string> extInfo1_;
  std::optional<std::string> extInfo2_;
  std::optional<std::string> extInfo3_;
  bool clicked_ = false;
};
