/*
 * Keeps the last known network status in a shared instance, and a process-wide reader function
 * behind its own mutex. isNetworkConnect refreshes the status from that reader without posting.
 * setNetworkStatus stores a new status and posts only when it crosses zero.
 */
#include "Utilites/JWNetworkStatusManagement.h"

#include <mutex>

#include "base/Notifications.h"
#include "base/Shared.h"
#include "Utilites/NotificationNames.h"

namespace {
base::SharedSlot<JWNetworkStatusManagement> gJWNetworkStatusManagementSlot;
std::mutex gReaderMutex;
std::function<uint32_t()> gReader;
}  // namespace

JWNetworkStatusManagement& JWNetworkStatusManagement::shareManager() {
  return *gJWNetworkStatusManagementSlot.get([] { return std::make_shared<JWNetworkStatusManagement>(); });
}

void JWNetworkStatusManagement::destory() { gJWNetworkStatusManagementSlot.reset(); }

void JWNetworkStatusManagement::setStatusReader(std::function<uint32_t()> reader) {
  std::lock_guard<std::mutex> lock(gReaderMutex);
  gReader = std::move(reader);
}

void JWNetworkStatusManagement::setNetworkStatus(uint32_t status) {
  if (status == networkStatus_) return;
  uint32_t old = networkStatus_;
  networkStatus_ = status;
  // Only a change to or from 0 posts: 1 to 2 is stored silently, 0 to 2 posts kNetworkConnect, and
  // 2 to 0 posts kNetworkDisconnect.
  if (old != 0 && status != 0) return;
  base::NotificationCenter::defaultCenter().post(status != 0 ? notify::kNetworkConnect : notify::kNetworkDisconnect);
}

bool JWNetworkStatusManagement::isNetworkConnect() {
  std::function<uint32_t()> reader;
  {
    std::lock_guard<std::mutex> lock(gReaderMutex);
    // The reader is copied under the lock and called outside it, so a reader that itself calls
    // setStatusReader cannot deadlock on gReaderMutex.
    reader = gReader;
  }
  if (reader) networkStatus_ = reader();
  return networkStatus_ != 0;
}
