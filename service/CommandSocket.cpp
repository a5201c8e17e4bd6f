#include "service/CommandSocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

CommandSocket::CommandSocket() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CommandSocket::~CommandSocket() {
  Release();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
  }
}

bool CommandSocket::Open(uint16_t port) {
  if (wakeFd_ < 0) {
    CLOG(ERROR) << "ERROR: eventfd failed with error " << errno;
    return false;
  }
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    CLOG(ERROR) << "ERROR: socket failed with error " << errno;
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    CLOG(ERROR) << "ERROR: bind failed with error " << errno << " (" << std::strerror(errno) << ")";
    Release();
    return false;
  }
  port_ = ntohs(address.sin_port);
  return true;
}

CommandSocket::ReceiveResult CommandSocket::Receive(uint8_t* buffer, std::size_t size, std::size_t& received,
                                                    sockaddr_in& from) {
  for (;;) {
    if (closed_ || fd_ < 0) {
      return ReceiveResult::kClosed;
    }
    pollfd ready[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      CLOG(ERROR) << "ERROR: poll failed with error " << errno;
      return ReceiveResult::kError;
    }
    if (ready[1].revents != 0) {
      uint64_t count = 0;
      (void)!::read(wakeFd_, &count, sizeof count);
      continue;
    }
    socklen_t fromSize = sizeof from;
    const ssize_t length =
        ::recvfrom(fd_, buffer, size, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (length < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      CLOG(ERROR) << "ERROR: recvfrom failed with error " << errno;
      return ReceiveResult::kError;
    }
    received = static_cast<std::size_t>(length);
    return received > size ? ReceiveResult::kTooLong : ReceiveResult::kDatagram;
  }
}

bool CommandSocket::SendTo(const std::string& text, uint16_t port) {
  std::lock_guard<std::mutex> lock(sendMutex_);
  if (closed_ || fd_ < 0) {
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::sendto(fd_, text.data(), text.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address),
               sizeof address) < 0) {
    CLOG(WARNING) << "ERROR: sendto failed with error " << errno;
    return false;
  }
  return true;
}

void CommandSocket::Close() {
  closed_ = true;
  Wake();
}

void CommandSocket::Wake() {
  const uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

void CommandSocket::Release() {
  std::lock_guard<std::mutex> lock(sendMutex_);
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}
