#pragma once
// The shared factory of contents entries, used by the plain-text parser while it scans a file.
#include <cstdint>
#include <memory>
#include <string>

#include "ReadCore/Library/JWBookTitle.h"

class JWReadParam {
 public:
  static JWReadParam& getInstance();

  // A new entry with the four values; `offset` is taken bit for bit, `percent` narrowed to float.
  std::shared_ptr<JWBookTitle> createBookTitleWithName(const std::string& name, uint64_t pos, uint64_t offset,
                                                       double percent) const;
  std::shared_ptr<JWBookTitle> createBookTitle() const;
};
