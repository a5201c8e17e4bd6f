#pragma once

#include <cstdint>

// Listening sockets opened at the very start of the program, before its window and its servers are
// made, so that a phone that knows the PC need not wait for them: the kernel completes its
// connection and holds it, with what it sends, until the server that takes the socket over accepts
// it. A server takes its socket over when it opens (ListeningAcceptor::Open); one never taken closes
// with the program. Any thread.
class EarlyListeners {
 public:
  // Listens on 0.0.0.0:`port` as ListeningAcceptor does; false, with nothing kept, when it cannot
  // (another program holds the port: the server's own open then tells so).
  static bool Open(uint16_t port);
  // The socket kept for 0.0.0.0:`port`, which the caller owns from now on; -1 when none.
  static int Take(uint16_t port);
};
