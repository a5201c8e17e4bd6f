#include "platform/net/ListeningSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// "127.0.0.1:7996", "[::1]:7996".
std::string Named(const sockaddr* address, socklen_t size) {
  char host[NI_MAXHOST] = "?";
  char port[NI_MAXSERV] = "?";
  ::getnameinfo(address, size, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV);
  const bool v6 = address->sa_family == AF_INET6;
  return (v6 ? "[" : "") + std::string(host) + (v6 ? "]:" : ":") + port;
}

}  // namespace

int ListeningSocket::Open(uint32_t address, uint16_t& port, int backlog, std::string& error, int flags) {
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  bound.sin_port = htons(port);
  bound.sin_addr.s_addr = htonl(address);
  const int listener = Open(reinterpret_cast<const sockaddr*>(&bound), sizeof bound, backlog, error, flags);
  socklen_t size = sizeof bound;
  if (listener >= 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size) == 0) {
    port = ntohs(bound.sin_port);
  }
  return listener;
}

int ListeningSocket::Open(const sockaddr* address, socklen_t size, int backlog, std::string& error, int flags) {
  const int type = SOCK_STREAM | SOCK_CLOEXEC | ((flags & kNonBlocking) != 0 ? SOCK_NONBLOCK : 0);
  const int listener = ::socket(address->sa_family, type, 0);
  if (listener < 0) {
    const int saved = errno;
    error = Named(address, size) + ": " + std::strerror(saved);
    errno = saved;
    return -1;
  }
  const int enable = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &enable, sizeof enable);
  if (::bind(listener, address, size) != 0 || ::listen(listener, backlog) != 0) {
    const int saved = errno;
    ::close(listener);
    error = Named(address, size) + ": " + std::strerror(saved);
    errno = saved;
    return -1;
  }
  return listener;
}

}  // namespace platform
