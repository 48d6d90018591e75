/*
 * Holds one shared esid string behind a mutex. Reads return a copy and writes replace the value,
 * so any thread may call either one.
 */
#include "OnlineSources/YSESIDManager.h"

#include "base/Shared.h"

namespace {
base::SharedSlot<YSESIDManager> gYSESIDManagerSlot;
}  // namespace

YSESIDManager& YSESIDManager::shareManager() {
  return *gYSESIDManagerSlot.get([] { return std::make_shared<YSESIDManager>(); });
}

std::string YSESIDManager::esid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return esid_;
}

void YSESIDManager::setEsid(std::string esid) {
  std::lock_guard<std::mutex> lock(mutex_);
  esid_ = std::move(esid);
}
