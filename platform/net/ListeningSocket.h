#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>

namespace platform {

// The one way the programs open a listening TCP socket: close-on-exec, with address reuse (a program
// started again at once listens while the connections of its run before still linger in TIME_WAIT
// on the port; another program's listener on the port is still refused), and a failure that names
// the address and port it was for.
class ListeningSocket {
 public:
  // Extra socket flags a caller may ask for.
  static constexpr int kNonBlocking = 1;

  // A socket listening on `address` (IPv4, host byte order) : `port` (0: the system's choice),
  // `port` becoming the port bound. -1 when it cannot listen: errno is set and `error` says
  // "127.0.0.1:7996: Address already in use" or the like.
  static int Open(uint32_t address, uint16_t& port, int backlog, std::string& error, int flags = 0);
  // The same on an address of any family, as a socket address.
  static int Open(const sockaddr* address, socklen_t size, int backlog, std::string& error, int flags = 0);
};

}  // namespace platform
