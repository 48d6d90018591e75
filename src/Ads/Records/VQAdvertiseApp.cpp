/*
 * Converts a house-ad record to and from JSON and derives from it a key, a date part, a jump
 * target and an image list. The installed flag lives in user defaults under the hash of the name,
 * not in the record.
 */
#include "Ads/Records/VQAdvertiseApp.h"

#include "base/Hash.h"
#include "base/Json.h"
#include "base/UserDefaults.h"

void VQAdvertiseApp::initWithDictionary(const Json& dict) {
  JWBaseDataObject::initWithDictionary(dict);
  // The optional texts and clicked are reset so a re-read keeps none of their old values; the
  // other fields keep theirs when a key is missing.
  extInfo1_.reset();
  extInfo2_.reset();
  extInfo3_.reset();
  clicked_ = false;
  if (!dict.is_object()) return;
  JWBaseDataObject::readUInt64(dict, "id", aId_);
  readString(dict, "name", name_);
  readString(dict, "cover", coverURL_);
  uint64_t points = 0;
  // Points are read as unsigned 64-bit and stored as signed.
  if (JWBaseDataObject::readUInt64(dict, "points", points)) point_ = static_cast<int64_t>(points);
  readString(dict, "link", appURL_);
  readString(dict, "app_id", appId_);
  readInt(dict, "gen_type", adType_);
  readInt(dict, "weight", weight_);
  readString(dict, "gmt_create", createdDate_);
  std::string text;
  if (readString(dict, "ext_info_1", text)) extInfo1_ = text;
  if (readString(dict, "ext_info_2", text)) extInfo2_ = text;
  if (readString(dict, "ext_info_3", text)) extInfo3_ = text;
  readBool(dict, "clicked", clicked_);
}

std::optional<JWBaseDataObject::Json> VQAdvertiseApp::proxyForJson() const {
  Json out = Json::object();
  out["id"] = aId_;
  out["name"] = name_;
  out["app_id"] = appId_;
  out["cover"] = coverURL_;
  out["link"] = appURL_;
  out["gmt_create"] = createdDate_;
  out["points"] = point_;
  out["gen_type"] = adType_;
  out["weight"] = weight_;
  out["clicked"] = clicked_;
  if (extInfo1_) {
    out["ext_info_1"] = *extInfo1_;
    // Once extInfo1 is set, missing ext 2 and 3 are written as "", so a record read back has them
    // as "" rather than absent.
    out["ext_info_2"] = extInfo2_.value_or(std::string());
    out["ext_info_3"] = extInfo3_.value_or(std::string());
  }
  return out;
}

std::string VQAdvertiseApp::strKey() const { return std::to_string(adType_) + "_" + std::to_string(aId_); }

std::string VQAdvertiseApp::getImgCacheName() const { return base::hashString(coverURL_); }

std::optional<std::string> VQAdvertiseApp::getDate() const {
  auto t = createdDate_.find('T');
  if (t == std::string::npos) return std::nullopt;
  return createdDate_.substr(0, t);
}

std::shared_ptr<VQURLType> VQAdvertiseApp::getURLType() const {
  // Texts under 4 characters, such as "{}", give null without parsing.
  if (!extInfo3_ || extInfo3_->size() < 4) return nullptr;
  auto j = base::parseJsonLenient(*extInfo3_);
  if (!j || !j->is_object()) return nullptr;
  return JWBaseDataObject::withDictionary<VQURLType>(*j);
}

std::optional<std::vector<std::string>> VQAdvertiseApp::getImgURLs() const {
  if (adType_ != 80 || !extInfo1_) return std::nullopt;
  auto j = base::parseJsonLenient(*extInfo1_);
  if (!j || !j->is_array()) return std::nullopt;
  std::vector<std::string> urls;
  // Non-text entries are skipped: ["a", 5] gives ["a"], and [5] gives nullopt.
  for (const auto& e : *j) {
    if (e.is_string()) urls.push_back(e.get<std::string>());
  }
  if (urls.empty()) return std::nullopt;
  return urls;
}

void VQAdvertiseApp::setiTunesID(const std::string& appId) {
  if (appId.size() < 3) return;
  VQURLType target;
  target.setBAppstore(true);
  target.setBShortLink(false);
  target.setAppID(appId);
  extInfo3_ = target.jsonString();
}

// Only the key's presence counts, not its stored value.
bool VQAdvertiseApp::bInstalled() const { return base::UserDefaults::standard().objectExists(base::hashString(name_)); }

void VQAdvertiseApp::setInstalled() const { base::UserDefaults::standard().setBool(base::hashString(name_), true); }
