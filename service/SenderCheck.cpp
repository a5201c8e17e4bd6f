#include "service/SenderCheck.h"

#include <arpa/inet.h>

#include "platform/net/UdpPortOwner.h"
#include "platform/shellexec/DesktopUser.h"

bool SenderCheck::IsTrustedSender(const sockaddr_in& from) {
  return from.sin_family == AF_INET && from.sin_addr.s_addr == htonl(INADDR_LOOPBACK) &&
         IsTrustedPort(ntohs(from.sin_port));
}

bool SenderCheck::IsTrustedPort(uint16_t port) {
  uid_t owner = 0;
  return port != 0 && platform::UdpPortOwner(port, owner) && platform::DesktopUser::IsTrusted(owner);
}
