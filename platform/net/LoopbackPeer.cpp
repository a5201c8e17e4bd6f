#include "platform/net/LoopbackPeer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform {
namespace {

// The state column's values for an established connection and for one that waits in a
// listener's queue for its handshake to end.
constexpr const char* kEstablished = "01";
constexpr const char* kSynReceived = "03";

// "%08X:%04X" as the kernel prints an IPv4 endpoint: the address word as stored, the port in host order.
std::string EndpointText(uint32_t address, uint16_t port) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", address, port);
  return text;
}

LoopbackPeer::Side ReadSide(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress, uint16_t remotePort,
                            uid_t& owner) {
  std::ifstream table("/proc/net/tcp");
  return LoopbackPeer::TcpSideInTable(table, localAddress, localPort, remoteAddress, remotePort, owner);
}

bool Trusted(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

}  // namespace

LoopbackPeer::Side LoopbackPeer::TcpSideInTable(std::istream& table, uint32_t localAddress, uint16_t localPort,
                                                uint32_t remoteAddress, uint16_t remotePort, uid_t& owner) {
  const std::string local = EndpointText(localAddress, localPort);
  const std::string remote = EndpointText(remoteAddress, remotePort);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
    std::istringstream fields(line);
    std::string slot, localText, remoteText, state, queues, timer, retransmits, timeout, inode;
    unsigned long uid = 0;
    if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode) ||
        localText != local || remoteText != remote) {
      continue;
    }
    owner = static_cast<uid_t>(uid);
    if (state == kEstablished && inode != "0") {
      return Side::kOpen;
    }
    return (state == kEstablished || state == kSynReceived) && inode == "0" ? Side::kNotAccepted : Side::kClosed;
  }
  return Side::kAbsent;
}

bool LoopbackPeer::TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                            uid_t& owner) {
  uid_t listed = 0;
  if (ReadSide(peerAddress, peerPort, serverAddress, serverPort, listed) != Side::kOpen) {
    return false;
  }
  owner = listed;
  return true;
}

bool LoopbackPeer::IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                                    uint16_t serverPort) {
  uid_t owner = 0;
  return TcpOwner(peerAddress, peerPort, serverAddress, serverPort, owner) && Trusted(owner);
}

LoopbackPeer::Listener LoopbackPeer::CheckTcpListener(uint32_t listenerAddress, uint16_t listenerPort,
                                                      uint32_t clientAddress, uint16_t clientPort,
                                                      std::chrono::milliseconds acceptWait) {
  const auto deadline = std::chrono::steady_clock::now() + acceptWait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    uid_t owner = 0;
    switch (ReadSide(listenerAddress, listenerPort, clientAddress, clientPort, owner)) {
      case Side::kOpen:
        return Trusted(owner) ? Listener::kTrusted : Listener::kRefused;
      case Side::kClosed:
        return Listener::kClosed;
      case Side::kNotAccepted:
        // Newer kernels already name the listener's user here; uid 0 may only mean "not known yet".
        if (!Trusted(owner)) {
          return Listener::kRefused;
        }
        break;
      case Side::kAbsent:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return Listener::kRefused;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace platform
