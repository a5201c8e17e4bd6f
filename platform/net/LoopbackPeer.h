#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <istream>

namespace platform {

// Who is at the other end of a loopback TCP connection. A socket bound to 127.0.0.1 can be reached
// by every user of the machine; the kernel tells the owner of each TCP socket, asked for that one
// socket (sock_diag) or, where it cannot be asked so, in /proc/net/tcp.
// A side is known only while its connection is established and its socket open (its inode not 0):
// one that has closed leaves a FIN_WAIT2 or TIME_WAIT row that the kernel lists under uid 0, which
// says nothing about who made it. A listener's side of a connection it has not accepted yet has no
// inode either, and older kernels list it under uid 0 as well.
class LoopbackPeer {
 public:
  // What the table says of one side of a connection.
  enum class Side {
    kAbsent,       // no row
    kOpen,         // established and open: the row names its owner
    kNotAccepted,  // on its way to a listener's accept: no socket yet
    kClosed,       // any other state: its owner has closed it
  };

  // How long a link waits for the listener to accept its connection.
  static constexpr std::chrono::milliseconds kAcceptWait{2000};

  // The side with local end `localAddress`:`localPort` connected to `remoteAddress`:`remotePort`
  // (addresses in network byte order, ports in host order) in a table laid out as /proc/net/tcp;
  // `owner` is the row's uid.
  static Side TcpSideInTable(std::istream& table, uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                             uint16_t remotePort, uid_t& owner);

  // The owner of the open, established socket with local end `peerAddress`:`peerPort` connected
  // to `serverAddress`:`serverPort`. False when no such row is listed.
  static bool TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                       uid_t& owner);

  // For an endpoint: true when the client's open, established socket belongs to this process's
  // user or root.
  static bool IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                               uint16_t serverPort);
  // What a link finds at the other end of its connection.
  enum class Listener {
    kTrusted,  // a socket of this user or root has accepted it
    kRefused,  // another user's, or not accepted in time
    kClosed,   // closed before it could be told whose it was
  };
  // For a link to a listener, right after its connect: whose socket the listener accepted the
  // connection into, `listenerAddress`:`listenerPort` connected to `clientAddress`:`clientPort`.
  // Waits at most `acceptWait` for the accept; a side that closes first, or belongs to another
  // user, is told at once.
  static Listener CheckTcpListener(uint32_t listenerAddress, uint16_t listenerPort, uint32_t clientAddress,
                                   uint16_t clientPort, std::chrono::milliseconds acceptWait = kAcceptWait);
  static bool IsTrustedTcpListener(uint32_t listenerAddress, uint16_t listenerPort, uint32_t clientAddress,
                                   uint16_t clientPort, std::chrono::milliseconds acceptWait = kAcceptWait) {
    return CheckTcpListener(listenerAddress, listenerPort, clientAddress, clientPort, acceptWait) ==
           Listener::kTrusted;
  }
};

}  // namespace platform
