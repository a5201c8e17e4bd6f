#include "core/netenv/InternetConnectionChecker.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/log/Log.h"

namespace {

// An address a peer on the network could reach: neither loopback (127/8) nor link-local (169.254/16,
// what a connection takes when no network gave it one).
bool Reachable(const in_addr& address) {
  const uint32_t host = ntohl(address.s_addr);
  return (host >> 24) != 127 && (host >> 16) != 0xA9FE && host != INADDR_ANY;
}

}  // namespace

bool InternetConnectionChecker::IsLanConnected() const {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    CLOG(WARNING) << "the interfaces cannot be listed";
    return false;
  }
  bool connected = false;
  for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
    const unsigned running = IFF_UP | IFF_RUNNING;
    connected = entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_INET &&
                (entry->ifa_flags & running) == running && (entry->ifa_flags & IFF_LOOPBACK) == 0 &&
                Reachable(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
  }
  ::freeifaddrs(list);
  return connected;
}
