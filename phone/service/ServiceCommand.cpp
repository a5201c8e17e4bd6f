#include "phone/service/ServiceCommand.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "core/notify/Singleton.h"
#include "phone/network/NetworkController.h"
#include "phone/packet/CommandPacket.h"
#include "phone/packet/JsonText.h"
#include "phone/service/UdpPortOwner.h"
#include "platform/log/Log.h"

namespace {

constexpr char kServiceAddress[] = "127.0.0.1";
constexpr char kAnyLocal[] = "0.0.0.0";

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

// Only a process of this user (or root) on this machine may answer for the service.
bool IsServiceReply(const sockaddr_in& from) {
  if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) {
    return false;
  }
  uid_t owner = 0;
  if (!UdpPortOwner(ntohs(from.sin_port), owner)) {
    return false;
  }
  return owner == 0 || owner == ::geteuid();
}

}  // namespace

bool ForwardByteCommandToService(const CommandPacket& packet, uint16_t servicePort) {
  if (packet.Length() < 1 || packet.Length() > std::numeric_limits<uint16_t>::max()) {
    return false;
  }
  return Singleton<NetworkController>::Instance()->SendUdpByteCommand(
      kServiceAddress, servicePort, packet.Payload(), static_cast<uint16_t>(packet.Length()), kAnyLocal);
}

bool SendServiceJsonCommand(Json::Value request, Json::Value& reply) {
  return SendServiceJsonCommand(std::move(request), reply, kServiceCommandPort, kServiceReplyTimeout);
}

bool SendServiceJsonCommand(Json::Value request, Json::Value& reply, uint16_t servicePort,
                            std::chrono::milliseconds wait) {
  if (!request.isObject()) {
    CLOG(ERROR) << "service command is not an object";
    return false;
  }
  Socket socket;
  if (socket.fd() < 0) {
    CLOG(ERROR) << "socket failed: " << std::strerror(errno);
    return false;
  }
  // The answer comes from this machine, so the port listens on the loopback address only.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    CLOG(ERROR) << "bind failed: " << std::strerror(errno);
    return false;
  }
  request["rport"] = ntohs(address.sin_port);
  if (!Singleton<NetworkController>::Instance()->SendUdpJsonCommand(kServiceAddress, servicePort,
                                                                    StyledJson(request), kAnyLocal)) {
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
    if (!IsServiceReply(from)) {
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
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(buffer.data(), buffer.data() + length, &parsed, &errors)) {
      CLOG(WARNING) << "the service's answer is not JSON";
      return false;
    }
    reply = parsed;
    return true;
  }
}
