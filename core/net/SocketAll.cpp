#include "core/net/SocketAll.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "core/net/WriteAllWithin.h"

bool ReceiveAll(int fd, void* bytes, std::size_t count) {
  auto* first = static_cast<char*>(bytes);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::recv(fd, first + done, count - done, 0);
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

bool SendAll(int fd, const void* bytes, std::size_t count) {
  return WriteAllWithin(fd, bytes, count, std::chrono::milliseconds::max());
}
