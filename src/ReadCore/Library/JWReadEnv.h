#pragma once
// An older record of a reading place by window positions and line indexes. Nothing creates
// or stores one now (the saved reading position is a JWBookMark); kept for its JSON form.
#include <cstdint>
#include <string>

#include "Utilites/JWBaseDataObject.h"

class JWReadEnv : public JWBaseDataObject {
 public:
  std::string filePath;
  uint64_t upPos = 0;
  uint64_t middlePos = 0;
  uint64_t downPos = 0;
  uint64_t cursorPos = 0;
  int64_t prevUpLineIndex = 0;
  int64_t upLineIndex = 0;
  int64_t downLineIndex = 0;
  int64_t nextDownLineIndex = 0;
  int64_t stringNum = 0;

  void initWithDictionary(const Json& dict) override;
  std::optional<Json> proxyForJson() const override;
};
