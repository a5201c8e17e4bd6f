#include "core/net/SocketAll.h"

#include <sys/socket.h>

#include <cerrno>

namespace {

// Repeats `transfer` (given how many bytes are done, it moves some of the rest) until `count`
// bytes are done; an interruption is retried, an end or error stops it.
template <class Transfer>
bool Whole(std::size_t count, Transfer transfer) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = transfer(done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReceiveAll(int fd, void* bytes, std::size_t count) {
  auto* first = static_cast<char*>(bytes);
  return Whole(count, [&](std::size_t done) { return ::recv(fd, first + done, count - done, 0); });
}

bool SendAll(int fd, const void* bytes, std::size_t count) {
  const auto* first = static_cast<const char*>(bytes);
  return Whole(count, [&](std::size_t done) { return ::send(fd, first + done, count - done, MSG_NOSIGNAL); });
}
