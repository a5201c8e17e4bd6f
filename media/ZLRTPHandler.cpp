#include "media/ZLRTPHandler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <json/json.h>

#include "core/net/WriteAllWithin.h"
#include "core/utils/JsonText.h"
#include "media/SteadyMs.h"
#include "platform/log/Log.h"

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int64_t kReconnectSpacingMs = 1000;
constexpr std::chrono::milliseconds kSendTimeout{2000};
constexpr uint8_t kTimestampMarker[5] = {0x00, 0x00, 0x01, 0x00, 0x01};


void PutBigEndian(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

// Connects the non-blocking socket within the time-out; errno is set on failure.
bool ConnectWithin(int socket, const sockaddr_in& peer, int timeoutMs) {
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
    return true;
  }
  if (errno != EINPROGRESS) {
    return false;
  }
  pollfd ready{socket, POLLOUT, 0};
  const int polled = ::poll(&ready, 1, timeoutMs);
  if (polled == 0) {
    errno = ETIMEDOUT;
    return false;
  }
  if (polled < 0) {
    return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
  errno = error;
  return error == 0;
}

}  // namespace

ZLRTPHandler* ZLRTPHandler::GetInstance() {
  static ZLRTPHandler* const instance = new ZLRTPHandler();
  return instance;
}

int ZLRTPHandler::SetDestination(Ipv4Address phoneIp, Ipv4Address localIp, uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  phoneIp_ = phoneIp;
  localIp_ = localIp;
  port_ = port;
  CLOG(INFO) << "stream to " << phoneIp << ":" << port << " from " << localIp;
  return 0;
}

int ZLRTPHandler::Connect() { return InitTCPConnection(); }

void ZLRTPHandler::SetOnConnected(std::function<void()> onConnected) {
  std::lock_guard<std::mutex> lock(mutex_);
  onConnected_ = std::move(onConnected);
}

bool ZLRTPHandler::IsConnected() {
  std::lock_guard<std::mutex> lock(mutex_);
  return socket_ >= 0;
}

void ZLRTPHandler::Drop() {
  if (socket_ >= 0) {
    ::shutdown(socket_, SHUT_RDWR);
    ::close(socket_);
    socket_ = -1;
  }
}

int ZLRTPHandler::InitTCPConnection() {
  std::function<void()> onConnected;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Drop();
    lastAttemptMs_ = SteadyMs();
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) {
      CLOG(ERROR) << "socket() error : " << errno;
      return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(localIp_.ToUint());
    ::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local);  // any port; failure leaves it unbound
    const int on = 1;
    if (::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
      CLOG(ERROR) << "setsockopt() error : " << errno;
      ::close(s);
      return -1;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(phoneIp_.ToUint());
    peer.sin_port = htons(port_);
    if (!ConnectWithin(s, peer, kConnectTimeoutMs)) {
      CLOG(ERROR) << "Stream Connect failed with error : " << errno << " (" << std::strerror(errno) << ")";
      ::close(s);
      return -1;
    }
    socket_ = s;
    onConnected = onConnected_;
    CLOG(INFO) << "stream connected to " << phoneIp_ << ":" << port_;
  }
  if (onConnected) {
    onConnected();
  }
  return 0;
}

void ZLRTPHandler::ReconnectWhenDue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lastAttemptMs_ >= 0 && SteadyMs() - lastAttemptMs_ < kReconnectSpacingMs) {
      return;
    }
  }
  InitTCPConnection();
}

int ZLRTPHandler::SendNal(const uint8_t* nal, int length) { return SendPacket(nal, length); }

int ZLRTPHandler::SendPacket(const uint8_t* bytes, int length) {
  const uint32_t count = ++packets_;
  bool sent = false;
  bool reconnect = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t header[4];
    PutBigEndian(header, static_cast<uint32_t>(length) + 4);
    iovec parts[2] = {{header, sizeof header}, {const_cast<uint8_t*>(bytes), static_cast<size_t>(length)}};
    if (socket_ < 0) {
      reconnect = true;
    } else if (WriteAllWithin(socket_, parts, 2, kSendTimeout)) {
      sent = true;
    } else if (errno == ETIMEDOUT) {
      CLOG(WARNING) << "the phone takes no stream data; connection dropped";
      Drop();
      lastAttemptMs_ = SteadyMs();  // the next try waits its turn
    } else if (errno == ENOTCONN || errno == EPIPE || errno == ECONNRESET) {
      CLOG(WARNING) << "stream connection lost: " << std::strerror(errno);
      Drop();
      reconnect = true;
    } else {
      CLOG(WARNING) << "stream packet dropped: " << std::strerror(errno);
    }
  }
  if (!sent) {
    if (reconnect) {
      ReconnectWhenDue();
    }
    return -1;
  }
  if (count % kTimestampEvery == 0) {
    SendTimestamp();
  }
  return 0;
}

int ZLRTPHandler::SendTimestamp() {
  Json::Value value;
  value["act"] = 3;
  value["cmd"] = 7;
  value["timestamp"] = std::to_string(static_cast<unsigned long>(SteadyMs()));
  const std::string json = StyledJson(value);
  uint8_t header[9];
  PutBigEndian(header, static_cast<uint32_t>(json.size()) + 9);
  std::memcpy(header + 4, kTimestampMarker, sizeof kTimestampMarker);
  iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(json.data()), json.size()}};
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ >= 0 && !WriteAllWithin(socket_, parts, 2, kSendTimeout)) {
    CLOG(WARNING) << "timestamp not sent: " << std::strerror(errno);
  }
  return 0;
}
