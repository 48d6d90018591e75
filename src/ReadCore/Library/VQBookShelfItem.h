#pragma once
// One shelf of the library: a display name and the shelf flag that book records carry.
// Keys: "shelfName" (text), "shelfFlag" (number). Flags 0 "全部", 1 "在线书籍", 2 "本地书籍"
// belong to the system (0 to 9 can be neither removed nor renamed); 3 marks the house-ad
// tiles; user shelves get 11 and up.
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class VQBookShelfItem : public JWBaseDataObject {
 public:
  VQBookShelfItem() = default;
  VQBookShelfItem(std::string name, int64_t flag) : shelfName_(std::move(name)), shelfFlag_(flag) {}

  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;

  const std::string& shelfName() const { return shelfName_; }
  void setShelfName(std::string v) { shelfName_ = std::move(v); }
  int64_t shelfFlag() const { return shelfFlag_; }
  void setShelfFlag(int64_t v) { shelfFlag_ = v; }

 private:
  std::string shelfName_;
  int64_t shelfFlag_ = 0;
};
