#pragma once
// One entry of the ZS ranking list, as the maker's server relays it. Keys: "_id", "cover", "title".
#include <string>

#include "Utilites/JWBaseDataObject.h"

class ZSRank : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  // "_id", "title", "cover".
  std::optional<Json> proxyForJson() const override;

  const std::string& rankId() const { return rankId_; }
  void setRankId(std::string v) { rankId_ = std::move(v); }
  const std::string& cover() const { return cover_; }
  void setCover(std::string v) { cover_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }

  // The ZS API base followed directly by `cover`.
  std::string getCoverURL() const;

 private:
  std::string rankId_;
  std::string cover_;
  std::string title_;
};
