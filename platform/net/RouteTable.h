#pragma once

#include <map>
#include <string>

namespace platform {

// The kernel's IPv4 routing table as /proc/net/route shows it. Safe from any thread.
class RouteTable {
 public:
  // Interface name -> dotted text of the first default gateway through that interface.
  static std::map<std::string, std::string> DefaultGateways();

  // Points the table at another file; empty restores /proc/net/route.
  static void SetPath(const std::string& path);
};

}  // namespace platform
