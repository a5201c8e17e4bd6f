#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/softap/SoftApBackend.h"
#include "platform/softap/SoftApFirewall.h"

namespace platform {

// The soft access point as a NetworkManager profile of its own ("CorvaneHotspot": mode ap,
// WPA2-PSK, ipv4.method shared, which also serves DHCP), brought up and down by nmcli. The
// passphrase is not stored in the profile; it reaches nmcli only through a 0600 passwd-file.
// With sharing off the hotspot's traffic is not forwarded (SoftApFirewall); a start that cannot
// block it fails. From Init to UnInit a watcher thread looks at the profile once a second while a
// hotspot this object started is up, and reports when it went down by itself.
// Calls come under the library's lock; the watcher is its own thread.
class NetworkManagerSoftAp : public SoftApBackend {
 public:
  static constexpr char kProfileName[] = "CorvaneHotspot";

  NetworkManagerSoftAp(std::string nmcliPath, std::string nftPath, long nmcliTimeoutMs, long watchPeriodMs);
  ~NetworkManagerSoftAp() override;

  int Init(const std::string& logFolder) override;
  int EnableDHCPServer() override;
  int EnableICS() override;
  int DisableICS() override;
  int Run(const std::string& ssid, const std::string& password) override;
  int Stop() override;
  int UnInit() override;

  // The first Wi-Fi device NetworkManager can use, from `nmcli -t -f DEVICE,TYPE,STATE device
  // status`; empty when none (or only names that are not plain interface names).
  static std::string UsableWiFiDevice(const std::string& deviceStatus);

 private:
  int Nmcli(const std::vector<std::string>& arguments, std::string& output) const;
  bool ProfileActive(bool& active) const;
  void TakeDown();
  void Watch();
  void EndWatcher();

  std::string nmcliPath_;
  long nmcliTimeoutMs_;
  std::chrono::milliseconds watchPeriod_;
  SoftApFirewall firewall_;
  bool share_ = false;

  // Held through every nmcli and nft run, so the watcher never works between a call's steps.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool up_ = false;
  bool ending_ = false;
  std::thread watcher_;
};

}  // namespace platform
