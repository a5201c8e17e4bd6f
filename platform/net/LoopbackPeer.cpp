#include "platform/net/LoopbackPeer.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// "%08X:%04X" as the kernel prints an IPv4 endpoint: the address word as stored, the port in host order.
std::string EndpointText(uint32_t address, uint16_t port) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", address, port);
  return text;
}

}  // namespace

bool LoopbackPeer::TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                            uid_t& owner) {
  const std::string local = EndpointText(peerAddress, peerPort);
  const std::string remote = EndpointText(serverAddress, serverPort);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, localText, remoteText, state, queues, timer, retransmits;
    unsigned long uid = 0;
    if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uid)) {
      continue;
    }
    if (localText == local && remoteText == remote) {
      owner = static_cast<uid_t>(uid);
      return true;
    }
  }
  return false;
}

bool LoopbackPeer::IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                                    uint16_t serverPort) {
  uid_t owner = 0;
  if (!TcpOwner(peerAddress, peerPort, serverAddress, serverPort, owner)) {
    return false;
  }
  return owner == 0 || owner == ::geteuid();
}

}  // namespace platform
