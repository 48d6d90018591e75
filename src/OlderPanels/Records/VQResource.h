#pragma once
// The record of one downloadable or device font ("resource"). For a font, `extInfo` is its
// family name, the key of its record in the user-font register, and `resourcePath` the
// installed file relative to the data folder (beginning with "ReadCore/TTFFont").
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQResource : public JWBaseDataObject {
 public:
  VQResource() = default;

  void initWithDictionary(const Json& dict) override;
  // All ten keys ("" for an unset text).
  std::optional<Json> proxyForJson() const override;

  int32_t resID() const { return resID_; }
  void setResID(int32_t v) { resID_ = v; }
  int32_t resType() const { return resType_; }
  void setResType(int32_t v) { resType_ = v; }
  const std::string& resName() const { return resName_; }
  void setResName(std::string v) { resName_ = std::move(v); }
  const std::string& previewURL() const { return previewURL_; }
  void setPreviewURL(std::string v) { previewURL_ = std::move(v); }
  const std::string& resURL() const { return resURL_; }
  void setResURL(std::string v) { resURL_ = std::move(v); }
  const std::string& extInfo() const { return extInfo_; }
  void setExtInfo(std::string v) { extInfo_ = std::move(v); }
  uint64_t size() const { return size_; }
  void setSize(uint64_t v) { size_ = v; }
  const std::string& ext() const { return ext_; }
  void setExt(std::string v) { ext_ = std::move(v); }
  const std::string& resourcePath() const { return resourcePath_; }
  void setResourcePath(std::string v) { resourcePath_ = std::move(v); }
  bool bLocal() const { return bLocal_; }
  void setBLocal(bool v) { bLocal_ = v; }

 private:
  int32_t resID_ = 0;
  int32_t resType_ = 0;
  std::string resName_;
  std::string previewURL_;
  std::string resURL_;
  std::string extInfo_;
  uint64_t size_ = 0;
  std::string ext_;
  std::string resourcePath_;
  bool bLocal_ = false;
};
