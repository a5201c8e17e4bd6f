#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/Wireless.h"

namespace platform {

// The real Wi-Fi state: the interfaces the kernel marks as wireless in sysfs, and the networks
// NetworkManager has seen on them (its last scan, through nmcli; no new scan is started).
// Without NetworkManager the network list fails with ENOENT.
//
// Starting nmcli takes milliseconds and the main panel asks every second on the GUI thread, so
// only the first list of an interface is fetched while the caller waits; later calls get the last
// list at once and, when it is older than `maxAge`, have it fetched again on a short-lived thread
// of its own. Safe from any thread.
class NetworkManagerWireless : public WirelessProvider {
 public:
  explicit NetworkManagerWireless(std::string nmcliPath = "/usr/bin/nmcli",
                                  std::chrono::milliseconds maxAge = std::chrono::milliseconds(1000));

  int EnumInterfaces(std::vector<std::string>& names) override;
  int GetAvailableNetworkList(const std::string& interfaceName, std::vector<WirelessNetwork>& networks) override;
  // The device of the active Wi-Fi connection in access-point mode; asks nmcli while the caller waits.
  int GetHostedNetworkInterface(std::string& interfaceName) override;

  // nmcli's terse, escaped "IN-USE,SSID" lines as networks.
  static std::vector<WirelessNetwork> ParseNetworkList(const std::string& output);

 private:
  struct Listing {
    int error = 0;
    std::vector<WirelessNetwork> networks;
    std::chrono::steady_clock::time_point taken;
    bool refreshing = false;
  };
  // Shared with the refreshing threads, which may outlive the provider.
  struct State {
    std::string nmcliPath;
    std::mutex mutex;
    std::map<std::string, Listing> listings;
  };

  static Listing Fetch(const State& state, const std::string& interfaceName);

  std::shared_ptr<State> state_;
  std::chrono::milliseconds maxAge_;
};

}  // namespace platform
