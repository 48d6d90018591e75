/*
 * Works out whether the network can be reached and how, and reports changes to it. A non-empty
 * "network_status" setting overrides everything; otherwise the status comes from scanning the OS
 * interface list. interfaces() merges getifaddrs' per-address entries into one record per
 * interface name, and the name-prefix helpers sort those into virtual, cellular or wireless ones.
 * After startNotifier, a repeating timer calls poll(), which fires the handler and posts a
 * notification only when the status differs from the last one seen. Free helpers read an
 * interface's IPv4 or hardware address.
 */
#include "net/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <base/Log.h>
#include <base/RunLoop.h>
#include <base/Settings.h>

namespace net {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a missing or unreadable sysfs path from throwing, so the "wl" name
// prefix is the fallback.
bool isWireless(const std::string& name) {
  std::error_code ec;
  return fs::exists("/sys/class/net/" + name + "/wireless", ec) || name.rfind("wl", 0) == 0;
}

bool isCellular(const std::string& name) {
  return name.rfind("ww", 0) == 0 || name.rfind("ppp", 0) == 0 || name.rfind("rmnet", 0) == 0 ||
         name.rfind("wwan", 0) == 0;
}

bool isVirtual(const std::string& name) {
  for (const char* prefix : {"docker", "veth", "br-", "virbr", "lxc", "tun", "tap", "vnet"}) {
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

struct Iface {
  std::string name;
  std::string ipv4;
  bool up = false;
  bool loopback = false;
  bool hasAddress = false;
};

// getifaddrs yields one entry per address, so flags are OR-ed across entries with the same name
// and only the first IPv4 address is kept; if the call fails, the list is empty.
std::vector<Iface> interfaces() {
  std::vector<Iface> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    std::string name = a->ifa_name;
    auto it = std::find_if(out.begin(), out.end(), [&](const Iface& i) { return i.name == name; });
    if (it == out.end()) {
      Iface fresh;
      fresh.name = name;
      out.push_back(fresh);
      it = out.end() - 1;
    }
    // An interface counts as up only if one of its entries has both IFF_UP and IFF_RUNNING.
    it->up = it->up || ((a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING));
    it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
    if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET) {
      char buf[INET_ADDRSTRLEN] = {0};
      auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
      inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf);
      if (it->ipv4.empty()) it->ipv4 = buf;
      it->hasAddress = true;
    } else if (a->ifa_addr && a->ifa_addr->sa_family == AF_INET6) {
      auto* sin6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
      // A link-local IPv6 address alone does not mark the interface as having an address.
      if (!IN6_IS_ADDR_LINKLOCAL(&sin6->sin6_addr)) it->hasAddress = true;
    }
  }
  freeifaddrs(list);
  return out;
}

// Matching ignores case, so "Wi-Fi" and "WIFI" both give kReachableViaWiFi; any other text gives
// nullopt.
std::optional<NetworkStatus> parseStatus(std::string v) {
  std::transform(v.begin(), v.end(), v.begin(), ::tolower);
  if (v == "0" || v == "none" || v == "off" || v == "offline") return kNotReachable;
  if (v == "1" || v == "wwan" || v == "cellular") return kReachableViaWWAN;
  if (v == "2" || v == "wifi" || v == "wi-fi" || v == "lan") return kReachableViaWiFi;
  return std::nullopt;
}

}  // namespace

struct Reachability::TimerBox {
  std::shared_ptr<base::Timer> timer;
};

std::shared_ptr<Reachability> Reachability::forHost(std::string host) {
  return std::shared_ptr<Reachability>(new Reachability(std::move(host)));
}
std::shared_ptr<Reachability> Reachability::forInternet() {
  return std::shared_ptr<Reachability>(new Reachability({}));
}

Reachability::Reachability(std::string host) : host_(std::move(host)) {}
Reachability::~Reachability() { stopNotifier(); }

std::optional<NetworkStatus> Reachability::forcedStatus() {
  auto v = base::Settings::get("network_status");
  // If the setting is unset or empty, the interface scan decides; an unparsable value is logged
  // and also falls back to it.
  if (!v || v->empty()) return std::nullopt;
  auto s = parseStatus(*v);
  if (!s) base::logError("reachability: ignoring network_status \"" + *v + "\" (use 0, 1, 2, none, wwan or wifi)");
  return s;
}

NetworkStatus Reachability::interfaceStatus() {
  // Any local network (wired or wireless) counts as Wi-Fi; a cellular modem as WWAN.
  NetworkStatus best = kNotReachable;
  for (const auto& i : interfaces()) {
    if (!i.up || i.loopback || !i.hasAddress || isVirtual(i.name)) continue;
    if (isCellular(i.name)) {
      best = std::max(best, kReachableViaWWAN);
    } else {
      best = kReachableViaWiFi;
    }
  }
  return best;
}

NetworkStatus Reachability::currentStatus() const {
  if (auto forced = forcedStatus()) return *forced;
  return interfaceStatus();
}

bool Reachability::startNotifier(double interval) {
  // Repeated calls are no-ops, so a second interval is ignored until stopNotifier runs.
  if (started_) return true;
  started_ = true;
  // Seeding last_ means the first tick reports only a real change, not the starting state.
  last_ = currentStatus();
  timer_ = std::make_shared<TimerBox>();
  // shared_from_this requires the object to be owned by a shared_ptr, which forHost and
  // forInternet ensure; the weak capture lets it be destroyed while the timer still repeats.
  std::weak_ptr<Reachability> weak = shared_from_this();
  timer_->timer = base::Timer::scheduled(interval > 0 ? interval : 2.0, true, [weak](base::Timer&) {
    if (auto self = weak.lock()) self->poll();
  });
  return true;
}

void Reachability::stopNotifier() {
  // After this, started_ is false, so startNotifier can schedule a fresh timer.
  if (timer_ && timer_->timer) timer_->timer->invalidate();
  timer_.reset();
  started_ = false;
}

void Reachability::poll() {
  NetworkStatus now = currentStatus();
  if (now == last_) return;
  last_ = now;
  // Holding a strong reference, and calling a copy of handler_, keeps both alive if the handler
  // drops the last owner or calls onChange.
  auto keep = shared_from_this();
  if (auto h = handler_) h(*this, now);
  base::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, this);
}

void Reachability::onChange(std::function<void(Reachability&, NetworkStatus)> handler) {
  handler_ = std::move(handler);
}

std::string ipv4AddressOfInterface(const std::string& name) {
  for (const auto& i : interfaces()) {
    if (i.name == name && !i.ipv4.empty()) return i.ipv4;
  }
  // The text "error" is returned when no interface of that name has an IPv4 address.
  return "error";
}

std::string localNetworkIPv4Address() {
  auto list = interfaces();
  // Pass 0 accepts only wireless interfaces and pass 1 accepts any, so with eth0 and wlan0 both
  // up, wlan0's address wins.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& i : list) {
      if (!i.up || i.loopback || i.ipv4.empty() || isVirtual(i.name) || isCellular(i.name)) continue;
      if (pass == 0 && !isWireless(i.name)) continue;
      return i.ipv4;
    }
  }
  return "error";
}

std::optional<std::string> hardwareAddressOfInterface(const std::string& name) {
  // Rejecting '/' keeps the name inside /sys/class/net; 17 characters is six two-digit hex pairs
  // joined by colons.
  if (name.find('/') != std::string::npos || name.empty()) return std::nullopt;
  std::ifstream in("/sys/class/net/" + name + "/address");
  std::string mac;
  if (!(in >> mac) || mac.size() != 17) return std::nullopt;
  std::transform(mac.begin(), mac.end(), mac.begin(), ::toupper);
  return mac;
}

}  // namespace net
