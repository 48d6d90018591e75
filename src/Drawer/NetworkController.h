#pragma once
// The device's addresses on the local network, for the transfer pages.
#include <optional>
#include <string>

class NetworkController {
 public:
  // The dotted IPv4 address of the interface named by the setting "wifi_interface", else of
  // the first interface that is up and not the loopback; "error" when there is none.
  static std::string localWifiIPAddress();
  // The first IPv4 address of the host name with ".local" appended; nullopt when it does
  // not resolve.
  static std::optional<std::string> localIPAddress();
  // The first IPv4 address of `host`; nullopt on failure (logged with "resolv").
  static std::optional<std::string> getIPAddressForHost(const std::string& host);
  // Parses dotted IPv4 text; false for empty or bad text.
  static bool addressFromString(const std::string& text, uint32_t* networkOrderAddress);
};
