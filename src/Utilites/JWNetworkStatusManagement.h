#pragma once
// The device's network status: 0 none, 1 cellular, 2 Wi-Fi. Crossing between none and some
// posts "networkConnectNoti" or "networkDisconnectNoti" (no object) on the calling thread.
#include <cstdint>
#include <functional>
#include <memory>

class JWNetworkStatusManagement {
 public:
  static JWNetworkStatusManagement& shareManager();
  static void destory();

  void setNetworkStatus(uint32_t status);
  uint32_t networkStatus() const { return networkStatus_; }
  // Reads the current status from the application's reachability, stores it without posting,
  // and answers whether there is any network.
  bool isNetworkConnect();

  // Where isNetworkConnect reads the current status (the application installs its
  // reachability here at start-up).
  static void setStatusReader(std::function<uint32_t()> reader);

 private:
  uint32_t networkStatus_ = 0;
};
