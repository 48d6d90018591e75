#pragma once
// One ranking type of the maker's catalogue. Keys: "rank_id", "rank_name" (texts only).
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQOLBookRank : public JWBaseDataObject {
 public:
  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;

  const std::string& rankId() const { return rankId_; }
  void setRankId(std::string v) { rankId_ = std::move(v); }
  const std::string& title() const { return title_; }
  void setTitle(std::string v) { title_ = std::move(v); }

 private:
  std::string rankId_;
  std::string title_;
};
