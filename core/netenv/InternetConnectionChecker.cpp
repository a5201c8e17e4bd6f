#include "core/netenv/InternetConnectionChecker.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/log/Log.h"

namespace {

constexpr uint16_t kProbePort = 9;  // discard; nothing is sent

// The local address the kernel would send from towards `target`; false when there is no route.
bool SourceAddressTowards(const in_addr& target, in_addr& source) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(kProbePort);
  remote.sin_addr = target;
  sockaddr_in local{};
  socklen_t length = sizeof(local);
  const bool routed = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0 &&
                      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                      local.sin_addr.s_addr != htonl(INADDR_ANY);
  ::close(fd);
  source = local.sin_addr;
  return routed;
}

bool InterfaceWithAddressIsRunning(const in_addr& address) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) {
    return false;
  }
  bool running = false;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
      continue;
    }
    if (reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr == address.s_addr) {
      running = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
      break;
    }
  }
  ::freeifaddrs(list);
  return running;
}

}  // namespace

InternetConnectionChecker::InternetConnectionChecker(std::string probeAddress)
    : probeAddress_(std::move(probeAddress)) {}

bool InternetConnectionChecker::IsLanConnected() const {
  in_addr target{};
  if (::inet_pton(AF_INET, probeAddress_.c_str(), &target) != 1) {
    CLOG(WARNING) << "bad probe address " << probeAddress_;
    return false;
  }
  in_addr source{};
  return SourceAddressTowards(target, source) && InterfaceWithAddressIsRunning(source);
}
