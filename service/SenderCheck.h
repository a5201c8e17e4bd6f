#pragma once

#include <netinet/in.h>

#include <cstdint>

// Who may command the service: a process of root or of the desktop user on this machine. A
// datagram's sender is known by its source socket, looked up in the kernel's socket table while
// that socket still exists. Any thread.
class SenderCheck {
 public:
  // True when the datagram came from 127.0.0.1 and a socket of root or the desktop user.
  static bool IsTrustedSender(const sockaddr_in& from);
  // True when a socket of root or the desktop user is bound to this loopback port.
  static bool IsTrustedPort(uint16_t port);
};
