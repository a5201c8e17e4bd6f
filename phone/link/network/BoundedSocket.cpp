#include "phone/link/network/BoundedSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "core/net/WriteAllWithin.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on the socket until the deadline, setting those that came in `ready`; false
// (with the error set) on time-out.
bool WaitFor(int fd, short events, Clock::time_point deadline, short& ready, boost::system::error_code& error) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      error = boost::asio::error::timed_out;
      return false;
    }
    pollfd entry{fd, events, 0};
    const int count = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (count > 0) {
      ready = entry.revents;
      return true;
    }
    if (count < 0 && errno != EINTR) {
      error = boost::system::error_code(errno, boost::system::system_category());
      return false;
    }
  }
}

// The outcome of the connect under way on `fd`, waited for until the deadline.
bool AwaitConnectUntil(int fd, Clock::time_point deadline, boost::system::error_code& error) {
  short ready = 0;
  if (!WaitFor(fd, POLLOUT, deadline, ready, error)) {
    return false;
  }
  if ((ready & (POLLERR | POLLHUP)) == 0) {
    return true;  // writable without an error: connected
  }
  int result = 0;
  socklen_t resultSize = sizeof result;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &resultSize) != 0) {
    result = errno;
  }
  if (result != 0) {
    error = boost::system::error_code(result, boost::system::system_category());
    return false;
  }
  return true;
}

}  // namespace

bool ConnectWithin(int fd, const sockaddr* peer, socklen_t size, std::chrono::milliseconds timeout,
                   boost::system::error_code& error) {
  const Clock::time_point deadline = Clock::now() + timeout;
  if (::connect(fd, peer, size) == 0) {
    return true;
  }
  if (errno != EINPROGRESS && errno != EINTR) {
    error = boost::system::error_code(errno, boost::system::system_category());
    return false;
  }
  return AwaitConnectUntil(fd, deadline, error);
}

bool ConnectAndSendAtOnce(int fd, const sockaddr* peer, socklen_t size, const uint8_t* bytes, std::size_t count,
                          std::size_t& sent, boost::system::error_code& error) {
  sent = 0;
  if (::connect(fd, peer, size) != 0 && errno != EINPROGRESS && errno != EINTR) {
    error = boost::system::error_code(errno, boost::system::system_category());
    return false;
  }
  const ssize_t written = ::send(fd, bytes, count, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (written >= 0) {
    sent = static_cast<std::size_t>(written);
    return true;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    return true;  // the connect is still under way
  }
  // What the send reports first is the connect's own outcome: refused, unreachable, reset.
  error = boost::system::error_code(errno, boost::system::system_category());
  return false;
}

bool AwaitConnect(int fd, std::chrono::milliseconds timeout, boost::system::error_code& error) {
  return AwaitConnectUntil(fd, Clock::now() + timeout, error);
}

bool ConnectWithin(boost::asio::ip::tcp::socket& socket, const boost::asio::ip::tcp::endpoint& endpoint,
                   std::chrono::milliseconds timeout, boost::system::error_code& error) {
  socket.non_blocking(true, error);
  if (error) {
    return false;
  }
  // The system calls themselves: asio's own connect waits for the outcome without a limit.
  return ConnectWithin(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size()), timeout,
                       error);
}

bool WriteAllWithin(boost::asio::ip::tcp::socket& socket, const std::vector<uint8_t>& bytes,
                    std::chrono::milliseconds timeout, boost::system::error_code& error) {
  if (!WriteAllWithin(socket.native_handle(), bytes.data(), bytes.size(), timeout)) {
    error = boost::system::error_code(errno, boost::system::system_category());
    return false;
  }
  return true;
}
