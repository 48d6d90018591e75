#pragma once
// Network reachability: 0 no network, 1 cellular (WWAN), 2 Wi-Fi (any local network).
// Read from the machine's interfaces; the setting "network_status" (environment
// PELMARO_NETWORK_STATUS: 0/1/2 or none/wwan/wifi) forces a status. Main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <base/Notifications.h>

namespace net {

enum NetworkStatus : int { kNotReachable = 0, kReachableViaWWAN = 1, kReachableViaWiFi = 2 };

// Posted on the main thread with the Reachability object as object when a started
// notifier sees its status change.
inline constexpr const char* kReachabilityChangedNotification = "ReachabilityChangedNotification";

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  // A watcher of one host (the status of the route to it: interfaces only, no lookup) or of
  // the internet connection in general.
  static std::shared_ptr<Reachability> forHost(std::string host);
  static std::shared_ptr<Reachability> forInternet();
  ~Reachability();

  // The status now (the forced one when the setting is present).
  NetworkStatus currentStatus() const;
  const std::string& host() const { return host_; }

  // Looks again every `interval` seconds (run-loop timer) and posts the notification and
  // calls the handler on a change. Also call poll() to look at once.
  bool startNotifier(double interval = 2.0);
  void stopNotifier();
  void poll();
  void onChange(std::function<void(Reachability&, NetworkStatus)> handler);

  // The status from the interfaces alone, and the forced one.
  static NetworkStatus interfaceStatus();
  static std::optional<NetworkStatus> forcedStatus();

 private:
  explicit Reachability(std::string host);
  std::string host_;
  NetworkStatus last_ = kNotReachable;
  bool started_ = false;
  struct TimerBox;
  std::shared_ptr<TimerBox> timer_;
  std::function<void(Reachability&, NetworkStatus)> handler_;
};

// Dotted IPv4 address of the named interface ("wlan0", "eth0"), or "error" when it has none.
std::string ipv4AddressOfInterface(const std::string& name);
// The address of the first Wi-Fi (or else wired) interface that is up, or "error".
std::string localNetworkIPv4Address();
// "AA:BB:CC:DD:EE:FF" of the named interface, or nullopt.
std::optional<std::string> hardwareAddressOfInterface(const std::string& name);

}  // namespace net
