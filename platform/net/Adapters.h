#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/guid/Guid.h"

namespace platform {

struct Adapter {
  std::string name;                      // the interface name, e.g. "eth0"
  Guid guid;                             // the connection's identifier, stable for the name
  std::vector<uint8_t> hardwareAddress;  // as many bytes as the interface's address length
};

// The network connections of the machine: every interface in /sys/class/net but the loopback one.
// A connection's GUID is derived from its interface name, so it is the same on every start.
class Adapters {
 public:
  static std::vector<Adapter> List();

  // Lets a test point the list at a folder laid out like /sys/class/net; empty restores it.
  static void SetSysfsRootForTesting(const std::string& root);
};

}  // namespace platform
