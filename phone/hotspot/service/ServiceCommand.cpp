#include "phone/hotspot/service/ServiceCommand.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "core/utils/JsonText.h"
#include "phone/link/packet/CommandPacket.h"
#include "platform/log/Log.h"
#include "platform/log/LogRateLimit.h"
#include "platform/net/UdpPortOwner.h"

namespace {

constexpr uint8_t kByteCommandKind = 0x00;
constexpr uint8_t kJsonCommandKind = 0x01;

std::atomic<std::chrono::milliseconds::rep> g_replyTimeoutMs{kServiceReplyTimeout.count()};

class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binds the socket to an ephemeral port on the loopback address (the service and its answers are
// on this machine); the port, or 0 on failure.
uint16_t BindLoopback(const Socket& socket) {
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  if (socket.fd() < 0 || ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    CLOG(ERROR) << "bind failed: " << std::strerror(errno);
    return 0;
  }
  return ntohs(address.sin_port);
}

bool SendDatagram(const Socket& socket, uint8_t kind, const uint8_t* bytes, std::size_t count, uint16_t port) {
  std::vector<uint8_t> datagram(1, kind);
  datagram.insert(datagram.end(), bytes, bytes + count);
  const sockaddr_in address = Loopback(port);
  if (::sendto(socket.fd(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
               sizeof address) < 0) {
    CLOG(WARNING) << "datagram to the service not sent: " << std::strerror(errno);
    return false;
  }
  return true;
}

// Whether the socket bound at the port belongs to this user or root: only then is it the service.
bool ServiceHoldsPort(uint16_t port) {
  uid_t owner = 0;
  return platform::UdpPortOwner(port, owner) && (owner == 0 || owner == ::geteuid());
}

// Before anything goes to the port: another local user could bind it first and read the phone's
// key strokes. A port held by no one or by another user counts as no service.
bool MaySendTo(uint16_t port) {
  if (ServiceHoldsPort(port)) {
    return true;
  }
  static platform::LogRateLimit limit(5, std::chrono::seconds(60));
  uint64_t skipped = 0;
  if (limit.Admit(skipped)) {
    CLOG(WARNING) << "UDP 127.0.0.1:" << port << " is not held by this user or root: the service counts as "
                  << "not running, nothing sent (" << skipped << " such lines left out)";
  }
  return false;
}

// Only the service's own socket, of this user or root on this machine, answers for it.
bool IsServiceReply(const sockaddr_in& from, uint16_t servicePort) {
  return from.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && ntohs(from.sin_port) == servicePort &&
         ServiceHoldsPort(servicePort);
}

}  // namespace

bool ForwardByteCommandToService(const CommandPacket& packet, uint16_t servicePort) {
  if (packet.Length() < 1 || packet.Length() > std::numeric_limits<uint16_t>::max()) {
    return false;
  }
  return SendByteCommandToService(packet.Payload(), packet.Length(), servicePort);
}

bool SendByteCommandToService(const uint8_t* bytes, std::size_t count, uint16_t servicePort) {
  static std::mutex mutex;
  static const Socket socket;
  static const uint16_t port = BindLoopback(socket);
  std::string hex;
  char digits[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
    hex += digits;
  }
  CLOG(INFO) << "Send Udp Byte Command:" << hex;
  std::lock_guard<std::mutex> lock(mutex);
  return port != 0 && MaySendTo(servicePort) && SendDatagram(socket, kByteCommandKind, bytes, count, servicePort);
}

bool SendServiceJsonCommand(Json::Value request, Json::Value& reply) {
  return SendServiceJsonCommand(std::move(request), reply, kServiceCommandPort, ServiceReplyTimeout());
}

std::chrono::milliseconds ServiceReplyTimeout() { return std::chrono::milliseconds(g_replyTimeoutMs.load()); }

void SetServiceReplyTimeoutForTesting(std::chrono::milliseconds wait) { g_replyTimeoutMs.store(wait.count()); }

bool SendServiceJsonCommand(Json::Value request, Json::Value& reply, uint16_t servicePort,
                            std::chrono::milliseconds wait) {
  if (!request.isObject()) {
    CLOG(ERROR) << "service command is not an object";
    return false;
  }
  Socket socket;
  const uint16_t replyPort = BindLoopback(socket);
  if (replyPort == 0) {
    return false;
  }
  request["rport"] = replyPort;
  const std::string text = StyledJson(request);
  CLOG(INFO) << "Send Udp Json Command:" << RedactedTextForLog(text);
  if (!MaySendTo(servicePort) ||
      !SendDatagram(socket, kJsonCommandKind, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                    servicePort)) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::vector<char> buffer(kMaxServiceReply);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      CLOG(WARNING) << "no answer from the service";
      return false;
    }
    pollfd ready{socket.fd(), POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled < 0) {
      CLOG(WARNING) << "waiting for the service failed: " << std::strerror(errno);
      return false;
    }
    if (polled == 0) {
      continue;
    }
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t received = ::recvfrom(socket.fd(), buffer.data(), buffer.size(), MSG_TRUNC,
                                        reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (received < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      CLOG(WARNING) << "receiving the service's answer failed: " << std::strerror(errno);
      return false;
    }
    if (!IsServiceReply(from, servicePort)) {
      CLOG(WARNING) << "datagram from a stranger dropped";
      continue;
    }
    if (static_cast<std::size_t>(received) > buffer.size()) {
      CLOG(WARNING) << "answer of " << received << " bytes is too long, dropped";
      continue;
    }
    // The text ends at the first zero byte, if any.
    const std::size_t length = ::strnlen(buffer.data(), static_cast<std::size_t>(received));
    Json::Value parsed;
    if (!ParseJsonText(buffer.data(), buffer.data() + length, parsed)) {
      CLOG(WARNING) << "the service's answer is not JSON";
      return false;
    }
    reply = parsed;
    return true;
  }
}
