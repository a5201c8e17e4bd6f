#pragma once

#include <string>

namespace platform {

// How the soft access point is made: through NetworkManager (the real one), or by a simulation
// that tests script and read through files in `simulationFolder`.
struct SoftApSettings {
  enum class Backend { kNetworkManager, kSimulation };

  Backend backend = Backend::kNetworkManager;
  std::string nmcliPath = "/usr/bin/nmcli";
  std::string nftPath = "/usr/sbin/nft";
  // How long one nmcli run may take before it is killed.
  long nmcliTimeoutMs = 20000;
  // How often the watcher looks at the profile while a hotspot is up; tests shorten it.
  long watchPeriodMs = 1000;
  std::string simulationFolder;
};

}  // namespace platform
