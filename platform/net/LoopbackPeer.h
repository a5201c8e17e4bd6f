#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform {

// Who is at the other end of a loopback TCP connection. A socket bound to 127.0.0.1 can be reached
// by every user of the machine; the kernel tells the owner of each TCP socket in /proc/net/tcp.
class LoopbackPeer {
 public:
  // The owner of the socket with local end `peerAddress`:`peerPort` connected to
  // `serverAddress`:`serverPort` (addresses in network byte order, ports in host order).
  // False when the connection is not listed.
  static bool TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                       uid_t& owner);

  // True when the connection's owner is this process's user or root.
  static bool IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                               uint16_t serverPort);
};

}  // namespace platform
