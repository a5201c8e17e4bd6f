#include "core/net/WriteAllWithin.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/log/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point DeadlineAfter(std::chrono::milliseconds timeout) {
  const Clock::time_point now = Clock::now();
  if (timeout >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now)) {
    return Clock::time_point::max();
  }
  return now + timeout;
}

std::size_t TotalSize(const iovec* parts, std::size_t count) {
  std::size_t size = 0;
  for (std::size_t i = 0; i < count; ++i) {
    size += parts[i].iov_len;
  }
  return size;
}

// Moves the message past `done` bytes: whole parts are dropped, a part sent in part keeps its rest.
void SkipSent(msghdr& message, std::size_t done) {
  while (message.msg_iovlen > 0 && done >= message.msg_iov->iov_len) {
    done -= message.msg_iov->iov_len;
    ++message.msg_iov;
    --message.msg_iovlen;
  }
  if (message.msg_iovlen > 0) {
    message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + done;
    message.msg_iov->iov_len -= done;
  }
}

}  // namespace

bool WriteAllWithin(int fd, const void* data, std::size_t size, std::chrono::milliseconds timeout) {
  iovec part{const_cast<void*>(data), size};
  return WriteAllWithin(fd, &part, 1, timeout);
}

bool WriteAllWithin(int fd, iovec* parts, std::size_t count, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = DeadlineAfter(timeout);
  const std::size_t size = TotalSize(parts, count);
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = count;
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      SkipSent(message, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    const int error = errno;
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        CLOG(ERROR) << "write timed out after " << sent << " of " << size << " bytes";
        errno = ETIMEDOUT;
        return false;
      }
      pollfd writable{fd, POLLOUT, 0};
      if (::poll(&writable, 1, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX))) < 0 && errno != EINTR) {
        const int pollError = errno;
        CLOG(ERROR) << "poll failed: " << std::strerror(pollError);
        errno = pollError;
        return false;
      }
      continue;
    }
    CLOG(ERROR) << "write failed: " << std::strerror(error);
    errno = error;
    return false;
  }
  return true;
}
