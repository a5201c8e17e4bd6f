#include "platform/net/LoopbackPeer.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform {
namespace {

// The state column's values for an established connection and for one that waits in a
// listener's queue for its handshake to end.
constexpr const char* kEstablished = "01";
constexpr const char* kSynReceived = "03";

// "%08X:%04X" as the kernel prints an IPv4 endpoint: the address word as stored, the port in host order.
std::string EndpointText(uint32_t address, uint16_t port) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X:%04X", address, port);
  return text;
}

LoopbackPeer::Side SideOf(uint8_t state, uint32_t inode) {
  if (state == TCP_ESTABLISHED && inode != 0) {
    return LoopbackPeer::Side::kOpen;
  }
  return (state == TCP_ESTABLISHED || state == TCP_SYN_RECV) && inode == 0 ? LoopbackPeer::Side::kNotAccepted
                                                                           : LoopbackPeer::Side::kClosed;
}

// The one socket with these four numbers, asked of the kernel (sock_diag): the same facts as its
// row in /proc/net/tcp, without reading every other socket's row, so an endpoint that many
// connections reach at once tells each one's user at once. False when the kernel cannot be asked.
bool AskKernel(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress, uint16_t remotePort,
               LoopbackPeer::Side& side, uid_t& owner) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) {
    return false;
  }
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = htons(localPort);
  message.request.id.idiag_dport = htons(remotePort);
  message.request.id.idiag_src[0] = localAddress;
  message.request.id.idiag_dst[0] = remoteAddress;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  alignas(nlmsghdr) char answer[4096];
  ssize_t got = -1;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof message)) {
    // The kernel answers within the send.
    got = ::recv(fd, answer, sizeof answer, MSG_DONTWAIT);
  }
  ::close(fd);
  const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
  if (got < static_cast<ssize_t>(sizeof(nlmsghdr)) || !NLMSG_OK(header, static_cast<unsigned>(got))) {
    return false;
  }
  if (header->nlmsg_type == NLMSG_ERROR) {
    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(header));
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr)) || error->error != -ENOENT) {
      return false;
    }
    side = LoopbackPeer::Side::kAbsent;
    return true;
  }
  if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY || header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    return false;
  }
  const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
  // The kernel answers a listener when no connection has these numbers.
  if (found->id.idiag_dport != htons(remotePort) || found->id.idiag_dst[0] != remoteAddress ||
      found->id.idiag_sport != htons(localPort) || found->id.idiag_src[0] != localAddress) {
    side = LoopbackPeer::Side::kAbsent;
    return true;
  }
  owner = static_cast<uid_t>(found->idiag_uid);
  side = SideOf(found->idiag_state, found->idiag_inode);
  return true;
}

LoopbackPeer::Side ReadSide(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress, uint16_t remotePort,
                            uid_t& owner) {
  LoopbackPeer::Side side = LoopbackPeer::Side::kAbsent;
  if (AskKernel(localAddress, localPort, remoteAddress, remotePort, side, owner)) {
    return side;
  }
  std::ifstream table("/proc/net/tcp");
  return LoopbackPeer::TcpSideInTable(table, localAddress, localPort, remoteAddress, remotePort, owner);
}

bool Trusted(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

}  // namespace

LoopbackPeer::Side LoopbackPeer::TcpSideInTable(std::istream& table, uint32_t localAddress, uint16_t localPort,
                                                uint32_t remoteAddress, uint16_t remotePort, uid_t& owner) {
  const std::string local = EndpointText(localAddress, localPort);
  const std::string remote = EndpointText(remoteAddress, remotePort);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
    std::istringstream fields(line);
    std::string slot, localText, remoteText, state, queues, timer, retransmits, timeout, inode;
    unsigned long uid = 0;
    if (!(fields >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode) ||
        localText != local || remoteText != remote) {
      continue;
    }
    owner = static_cast<uid_t>(uid);
    if (state == kEstablished && inode != "0") {
      return Side::kOpen;
    }
    return (state == kEstablished || state == kSynReceived) && inode == "0" ? Side::kNotAccepted : Side::kClosed;
  }
  return Side::kAbsent;
}

bool LoopbackPeer::TcpOwner(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress, uint16_t serverPort,
                            uid_t& owner) {
  uid_t listed = 0;
  if (ReadSide(peerAddress, peerPort, serverAddress, serverPort, listed) != Side::kOpen) {
    return false;
  }
  owner = listed;
  return true;
}

bool LoopbackPeer::IsTrustedTcpPeer(uint32_t peerAddress, uint16_t peerPort, uint32_t serverAddress,
                                    uint16_t serverPort) {
  uid_t owner = 0;
  return TcpOwner(peerAddress, peerPort, serverAddress, serverPort, owner) && Trusted(owner);
}

LoopbackPeer::Listener LoopbackPeer::CheckTcpListener(uint32_t listenerAddress, uint16_t listenerPort,
                                                      uint32_t clientAddress, uint16_t clientPort,
                                                      std::chrono::milliseconds acceptWait) {
  const auto deadline = std::chrono::steady_clock::now() + acceptWait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    uid_t owner = 0;
    switch (ReadSide(listenerAddress, listenerPort, clientAddress, clientPort, owner)) {
      case Side::kOpen:
        return Trusted(owner) ? Listener::kTrusted : Listener::kRefused;
      case Side::kClosed:
        return Listener::kClosed;
      case Side::kNotAccepted:
        // Newer kernels already name the listener's user here; uid 0 may only mean "not known yet".
        if (!Trusted(owner)) {
          return Listener::kRefused;
        }
        break;
      case Side::kAbsent:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return Listener::kRefused;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

}  // namespace platform
