/*
 * Looks up the device's IPv4 addresses through the POSIX interface list and resolver, turning each
 * binary address into dotted text with inet_ntop; every list these calls allocate is freed before
 * returning.
 */
#include "Drawer/NetworkController.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

#include "base/Log.h"
#include "base/Settings.h"

std::string NetworkController::localWifiIPAddress() {
  // An empty setting picks the first IPv4 interface that is up and not the loopback; a set name
  // matches only the interface of that name, whatever its flags.
  const std::string wanted = base::Settings::string("wifi_interface", "");
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0 || !list) return "error";
  std::string found = "error";
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
    if (wanted.empty()) {
      if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    } else if (wanted != a->ifa_name) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
      found = text;
      // The first address that converts ends the walk; "error" stays when nothing matched or every
      // conversion failed.
      break;
    }
  }
  freeifaddrs(list);
  return found;
}

std::optional<std::string> NetworkController::getIPAddressForHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* result = nullptr;
  int rc = getaddrinfo(host.c_str(), nullptr, &hints, &result);
  if (rc != 0 || !result) {
    base::logError(std::string("resolv: ") + gai_strerror(rc));
    return std::nullopt;
  }
  char text[INET_ADDRSTRLEN] = {};
  auto* in = reinterpret_cast<sockaddr_in*>(result->ai_addr);
  std::optional<std::string> out;
  if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out = std::string(text);
  freeaddrinfo(result);
  return out;
}

std::optional<std::string> NetworkController::localIPAddress() {
  char name[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating zero even when the name is
  // cut short.
  if (gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  return getIPAddressForHost(std::string(name) + ".local");
}

bool NetworkController::addressFromString(const std::string& text, uint32_t* networkOrderAddress) {
  if (text.empty()) return false;
  in_addr a{};
  // inet_pton returns 1 only for a well-formed dotted address; with a null out pointer the call
  // just validates the text.
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  if (networkOrderAddress) *networkOrderAddress = a.s_addr;
  return true;
}
