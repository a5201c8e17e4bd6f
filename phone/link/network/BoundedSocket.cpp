#include "phone/link/network/BoundedSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "core/net/WriteAllWithin.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `events` on the socket until the deadline; false (with the error set) on time-out.
bool WaitFor(int fd, short events, Clock::time_point deadline, boost::system::error_code& error) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      error = boost::asio::error::timed_out;
      return false;
    }
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) {
      return true;
    }
    if (ready < 0 && errno != EINTR) {
      error = boost::system::error_code(errno, boost::system::system_category());
      return false;
    }
  }
}

}  // namespace

bool ConnectWithin(boost::asio::ip::tcp::socket& socket, const boost::asio::ip::tcp::endpoint& endpoint,
                   std::chrono::milliseconds timeout, boost::system::error_code& error) {
  const Clock::time_point deadline = Clock::now() + timeout;
  socket.non_blocking(true, error);
  if (error) {
    return false;
  }
  // The system call itself: asio's own connect waits for the outcome without a limit.
  if (::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) {
    return true;
  }
  if (errno != EINPROGRESS && errno != EINTR) {
    error = boost::system::error_code(errno, boost::system::system_category());
    return false;
  }
  if (!WaitFor(socket.native_handle(), POLLOUT, deadline, error)) {
    return false;
  }
  int result = 0;
  socklen_t size = sizeof result;
  if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_ERROR, &result, &size) != 0) {
    result = errno;
  }
  if (result != 0) {
    error = boost::system::error_code(result, boost::system::system_category());
    return false;
  }
  return true;
}

bool WriteAllWithin(boost::asio::ip::tcp::socket& socket, const std::vector<uint8_t>& bytes,
                    std::chrono::milliseconds timeout, boost::system::error_code& error) {
  if (!WriteAllWithin(socket.native_handle(), bytes.data(), bytes.size(), timeout)) {
    error = boost::system::error_code(errno, boost::system::system_category());
    return false;
  }
  return true;
}
