#include "core/net/WriteAllWithin.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

bool WriteAllWithin(int fd, const char* data, std::size_t size, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        CLOG(ERROR) << "write timed out after " << sent << " of " << size << " bytes";
        return false;
      }
      pollfd writable{fd, POLLOUT, 0};
      if (::poll(&writable, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
        CLOG(ERROR) << "poll failed: " << std::strerror(errno);
        return false;
      }
      continue;
    }
    CLOG(ERROR) << "write failed: " << std::strerror(errno);
    return false;
  }
  return true;
}
