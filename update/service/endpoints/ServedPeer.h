#pragma once

#include <netinet/in.h>
#include <sys/types.h>

// Whom the update service's endpoints serve. They listen on 127.0.0.1, where every local user can
// reach them; a request makes the service download and install programs as root, so only root,
// the service's own user and users with a login session (a runtime folder /run/user/<uid> that
// they own) are served. Any thread.
class ServedPeer {
 public:
  static bool IsServedUser(uid_t uid);
  // The owner of the loopback TCP connection whose two ends are `peer` and `local` (as the
  // service's socket sees them). False when the kernel lists no such open connection.
  static bool TcpPeerUser(const sockaddr_in& peer, const sockaddr_in& local, uid_t& uid);
  // The same for the connected socket `fd` of the service.
  static bool SocketPeerUser(int fd, uid_t& uid);
};
