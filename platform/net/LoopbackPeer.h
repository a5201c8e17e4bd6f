#pragma once

#include <sys/types.h>

#include <cstdint>
#include <istream>

namespace platform {

// Who is at the other end of a loopback TCP connection. A socket bound to 127.0.0.1 can be reached
// by every user of the machine; the kernel tells the owner of each TCP socket in /proc/net/tcp.
// A client of an endpoint is known only while its connection is established and its socket open
// (its inode not 0): one that has closed leaves a FIN_WAIT2 or TIME_WAIT row that the kernel lists
// under uid 0, which says nothing about who made it. A listener's side of a connection it has not
// accepted yet has no inode but already its owner's uid.
class LoopbackPeer {
 public:
  // Which rows name an owner: only an established connection's open socket, or any row.
  enum class Rows { kOpen, kAny };

  // The owner of the socket with local end `peerAddress`:`peerPort` connected to
  // `serverAddress`:`serverPort` (addresses in network byte order, ports in host order).
  // False when no such row is listed.
  static bool TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                       uid_t& owner, Rows rows = Rows::kOpen);
  // The same look-up in a table laid out as /proc/net/tcp.
  static bool TcpOwnerInTable(std::istream& table, uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                              uint16_t serverPort, uid_t& owner, Rows rows = Rows::kOpen);

  // For an endpoint: true when the client's open, established socket belongs to this process's
  // user or root.
  static bool IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                               uint16_t serverPort);
  // For a link to a listener: true when the listener's side of the connection, `listenerAddress`:
  // `listenerPort` connected to `clientAddress`:`clientPort`, belongs to this user or root. Asked
  // right after the connect, before the listener may have accepted it.
  static bool IsTrustedTcpListener(uint32_t listenerAddress, uint16_t listenerPort, uint32_t clientAddress,
                                   uint16_t clientPort);
};

}  // namespace platform
