#pragma once

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Wireless.h"

namespace corvane::test {

// Wi-Fi state as a test sets it: the wireless interfaces in order, the networks each one sees,
// the interface that carries the hosted network, and the errors the look-ups return. By default
// no Wi-Fi at all. A test fills it in before handing it to platform::Wireless and while nothing
// asks; the calls only read it, from any thread.
class FakeWireless : public platform::WirelessProvider {
 public:
  FakeWireless() = default;
  // `hosted` carries the PC's hotspot.
  explicit FakeWireless(std::string hosted) : hostedInterface(std::move(hosted)) {}

  int EnumInterfaces(std::vector<std::string>& names) override {
    names = enumError == 0 ? interfaces : std::vector<std::string>();
    return enumError;
  }
  int GetAvailableNetworkList(const std::string& interfaceName,
                              std::vector<platform::WirelessNetwork>& seen) override {
    seen.clear();
    const auto found = networks.find(interfaceName);
    if (listError == 0 && found != networks.end()) {
      seen = found->second;
    }
    return listError;
  }
  int GetHostedNetworkInterface(std::string& interfaceName) override {
    if (hostedInterface.empty()) {
      return ENOENT;
    }
    interfaceName = hostedInterface;
    return 0;
  }

  int enumError = 0;
  int listError = 0;
  std::vector<std::string> interfaces;
  std::map<std::string, std::vector<platform::WirelessNetwork>> networks;
  // Empty: no interface carries a hosted network.
  std::string hostedInterface;
};

}  // namespace corvane::test
