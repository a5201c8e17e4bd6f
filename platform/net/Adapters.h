#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/guid/Guid.h"

namespace platform {

struct Adapter {
  std::string name;                       // the interface name, e.g. "eth0"
  Guid guid;                              // the connection's identifier, stable for the name
  std::vector<uint8_t> hardwareAddress;   // as many bytes as the interface's address length
  bool physical = false;                  // backed by a device outside /sys/devices/virtual
  bool wireless = false;                  // the kernel knows it as an 802.11 interface
  std::string hardwareId;                 // the backing device's modalias; empty for virtual ones
  std::string description;                // the backing device's driver name; empty for virtual ones
  std::vector<std::string> ipv4Addresses; // dotted texts, in the order getifaddrs reports them
  std::string gateway;                    // the first IPv4 default gateway through it; empty when none
};

// The network connections of the machine: every interface in /sys/class/net but the loopback one.
// A connection's GUID is derived from its interface name, so it is the same on every start.
// Addresses come from getifaddrs, gateways from /proc/net/route. Safe from any thread.
class Adapters {
 public:
  static std::vector<Adapter> List();

  // Lets a test point the list at a folder laid out like /sys/class/net; empty restores it.
  static void SetSysfsRootForTesting(const std::string& root);
  // Lets a test point the gateways at a file laid out like /proc/net/route; empty restores it.
  static void SetRouteTableForTesting(const std::string& path);
};

}  // namespace platform
