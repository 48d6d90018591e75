#pragma once
// One entry of a book's contents: a chapter name and where the chapter starts.
//
// `pos` is the byte position of the text block in the file (plain-text books) or the section
// index from 0 (sectioned books); `offset` counts UTF-16 units within that block or section.
// Both are stored in "_title.json" and "_mark.json" in that unit, for good.
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class JWBookTitle : public JWBaseDataObject {
 public:
  JWBookTitle() = default;

  void initWithDictionary(const Json& dict) override;
  // "name", "pos" (unsigned), "offset" (the two's-complement bits as unsigned), "percent".
  std::optional<Json> proxyForJson() const override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  uint64_t pos() const { return pos_; }
  void setPos(uint64_t pos) { pos_ = pos; }
  int64_t offset() const { return offset_; }
  void setOffset(int64_t offset) { offset_ = offset; }
  float percent() const { return percent_; }
  void setPercent(float percent) { percent_ = percent; }

 protected:
  // The four keys of an entry.
  void writeEntryKeys(Json& out) const;

 private:
  std::string name_;
  uint64_t pos_ = 0;
  int64_t offset_ = 0;
  float percent_ = 0;
};
