#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct WirelessNetwork {
  std::string ssid;        // the network name's bytes, at most 32
  bool connected = false;  // the interface is associated with it
};

// Where the machine's Wi-Fi state comes from. Calls return 0 on success, otherwise an error code
// (an errno value) that callers log. Implementations are safe from any thread.
class WirelessProvider {
 public:
  virtual ~WirelessProvider() = default;
  // The wireless interfaces' names.
  virtual int EnumInterfaces(std::vector<std::string>& names) = 0;
  // The networks the interface sees, hidden ones included.
  virtual int GetAvailableNetworkList(const std::string& interfaceName, std::vector<WirelessNetwork>& networks) = 0;
  // The interface that carries the PC's own hotspot (the hosted network); ENOTSUP where the
  // provider cannot tell.
  virtual int GetHostedNetworkInterface(std::string& interfaceName);
};

// The process-wide provider: NetworkManager's view unless a test set another.
class Wireless {
 public:
  static std::shared_ptr<WirelessProvider> Provider();
  // Null restores the real provider.
  static void SetProviderForTesting(std::shared_ptr<WirelessProvider> provider);
};

}  // namespace platform
