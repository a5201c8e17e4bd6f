#pragma once

#include <sys/types.h>

#include <cstdint>
#include <istream>

namespace platform {

// Who is at the other end of a loopback TCP connection. A socket bound to 127.0.0.1 can be reached
// by every user of the machine; the kernel tells the owner of each TCP socket in /proc/net/tcp.
// Only an established connection whose socket is still open (its inode not 0) has an owner there:
// a peer that has closed leaves a FIN_WAIT2 or TIME_WAIT row that the kernel lists under uid 0,
// which says nothing about who made it.
class LoopbackPeer {
 public:
  // The owner of the open socket with local end `peerAddress`:`peerPort` established with
  // `serverAddress`:`serverPort` (addresses in network byte order, ports in host order).
  // False when no such connection is listed.
  static bool TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                       uid_t& owner);
  // The same look-up in a table laid out as /proc/net/tcp.
  static bool TcpOwnerInTable(std::istream& table, uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                              uint16_t serverPort, uid_t& owner);

  // True when the connection's owner is this process's user or root.
  static bool IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                               uint16_t serverPort);
};

}  // namespace platform
