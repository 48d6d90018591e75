/*
 * Hands out one shared JWReadParam from a slot and builds JWBookTitle contents entries from plain
 * values.
 */
#include "ReadCore/Library/JWReadParam.h"

#include "base/Shared.h"

namespace {
base::SharedSlot<JWReadParam> gJWReadParamSlot;
}

JWReadParam& JWReadParam::getInstance() {
  return *gJWReadParamSlot.get([] { return std::make_shared<JWReadParam>(); });
}

std::shared_ptr<JWBookTitle> JWReadParam::createBookTitleWithName(const std::string& name, uint64_t pos,
                                                                  uint64_t offset, double percent) const {
  auto t = std::make_shared<JWBookTitle>();
  t->setName(name);
  t->setPos(pos);
  // The cast keeps the bits, so an offset above 2^63 - 1 comes back negative.
  t->setOffset(static_cast<int64_t>(offset));
  t->setPercent(static_cast<float>(percent));
  return t;
}

std::shared_ptr<JWBookTitle> JWReadParam::createBookTitle() const { return std::make_shared<JWBookTitle>(); }
