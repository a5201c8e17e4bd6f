#include "platform/net/UdpPortOwner.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

bool UdpPortOwner(uint16_t port, uid_t& owner) {
  // The table prints an address as the number its bytes make on this machine.
  char loopback[9];
  std::snprintf(loopback, sizeof loopback, "%08X", static_cast<unsigned>(htonl(INADDR_LOOPBACK)));
  std::ifstream table("/proc/net/udp");
  std::string line;
  std::getline(table, line);  // header
  bool found = false;
  uid_t first = 0;
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits;
    unsigned long uid = 0;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) {
      continue;
    }
    const std::string::size_type colon = local.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    const std::string host = local.substr(0, colon);
    if (host != loopback && host != "00000000") {
      continue;
    }
    unsigned long localPort = 0;
    try {
      localPort = std::stoul(local.substr(colon + 1), nullptr, 16);
    } catch (const std::exception&) {
      continue;
    }
    if (localPort != port) {
      continue;
    }
    if (found && static_cast<uid_t>(uid) != first) {
      return false;
    }
    found = true;
    first = static_cast<uid_t>(uid);
  }
  if (found) {
    owner = first;
  }
  return found;
}

}  // namespace platform
