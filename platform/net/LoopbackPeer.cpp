#include "platform/net/LoopbackPeer.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// The state column's value for an established connection.
constexpr const char* kEstablished = "01";

// "%08X:%04X" as the kernel prints an IPv4 endpoint: the address word as stored, the port in host order.
std::string EndpointText(uint32_t address, uint16_t port) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", address, port);
  return text;
}

}  // namespace

bool LoopbackPeer::TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                            uid_t& owner, Rows rows) {
  std::ifstream table("/proc/net/tcp");
  return TcpOwnerInTable(table, peerAddress, peerPort, serverAddress, serverPort, owner, rows);
}

bool LoopbackPeer::TcpOwnerInTable(std::istream& table, uint32_t peerAddress, uint16_t peerPort,
                                   uint32_t serverAddress, uint16_t serverPort, uid_t& owner, Rows rows) {
  const std::string local = EndpointText(peerAddress, peerPort);
  const std::string remote = EndpointText(serverAddress, serverPort);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
    std::istringstream fields(line);
    std::string slot, localText, remoteText, state, queues, timer, retransmits, timeout, inode;
    unsigned long uid = 0;
    if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode)) {
      continue;
    }
    if (localText == local && remoteText == remote &&
        (rows == Rows::kAny || (state == kEstablished && inode != "0"))) {
      owner = static_cast<uid_t>(uid);
      return true;
    }
  }
  return false;
}

bool LoopbackPeer::IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                                    uint16_t serverPort) {
  uid_t owner = 0;
  return TcpOwner(peerAddress, peerPort, serverAddress, serverPort, owner, Rows::kOpen) &&
         (owner == 0 || owner == ::geteuid());
}

bool LoopbackPeer::IsTrustedTcpListener(uint32_t listenerAddress, uint16_t listenerPort, uint32_t clientAddress,
                                        uint16_t clientPort) {
  uid_t owner = 0;
  return TcpOwner(listenerAddress, listenerPort, clientAddress, clientPort, owner, Rows::kAny) &&
         (owner == 0 || owner == ::geteuid());
}

}  // namespace platform
