#pragma once

#include <string>
#include <vector>

#include "platform/net/Wireless.h"

namespace platform {

// The real Wi-Fi state: the interfaces the kernel marks as wireless in sysfs, and the networks
// NetworkManager has seen on them (its last scan, through nmcli; no new scan is started).
// Without NetworkManager the network list fails with ENOENT. Safe from any thread.
class NetworkManagerWireless : public WirelessProvider {
 public:
  explicit NetworkManagerWireless(std::string nmcliPath = "/usr/bin/nmcli");

  int EnumInterfaces(std::vector<std::string>& names) override;
  int GetAvailableNetworkList(const std::string& interfaceName, std::vector<WirelessNetwork>& networks) override;

  // nmcli's terse, escaped "IN-USE,SSID" lines as networks.
  static std::vector<WirelessNetwork> ParseNetworkList(const std::string& output);

 private:
  std::string nmcliPath_;
};

}  // namespace platform
