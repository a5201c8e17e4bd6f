#include "core/netenv/DeviceName.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

#include "core/netenv/NetworkAdapterKind.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

constexpr char kPrefix[] = "Corvane_";

// The twelve MAC digits of the last physical adapter, in GUID order, that is (or is not) Ethernet;
// adapters without a six-byte address have no such digits and are passed over. Empty when none.
std::string LastPhysicalAdapterMac(const std::map<std::string, platform::Adapter>& connections, bool ethernet) {
  std::string mac;
  for (const auto& [guid, adapter] : connections) {
    if (IsEthernetAdapter(adapter) == ethernet && IsPhysicalAdapter(adapter)) {
      const std::string address = CommonUtils::AdapterMacText(adapter, "");
      if (!address.empty()) {
        mac = address;
      }
    }
  }
  return mac;
}

// Four digits from 0000 to 7FFF: the range of the C library the name was first made with, whose
// rand() stops at 0x7FFF.
std::string RandomSuffix() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  char text[5];
  std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(std::rand() % 0x8000));
  return text;
}

}  // namespace

std::string MakeDeviceName() {
  const std::map<std::string, platform::Adapter> connections = CommonUtils::GetNetworkConnections();
  std::string mac = LastPhysicalAdapterMac(connections, true);
  if (mac.empty()) {
    mac = LastPhysicalAdapterMac(connections, false);
  }
  const std::string name = kPrefix + (mac.empty() ? RandomSuffix() : mac.substr(mac.size() / 2));
  CLOG(INFO) << name << (mac.empty() ? " (no physical adapter)" : "");
  return name;
}
