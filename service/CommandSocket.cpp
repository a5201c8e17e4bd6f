#include "service/CommandSocket.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/shellexec/DesktopUser.h"

CommandSocket::CommandSocket() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CommandSocket::~CommandSocket() {
  Release();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
  }
}

bool CommandSocket::Open(const std::string& path) {
  if (wakeFd_ < 0) {
    CLOG(ERROR) << "ERROR: eventfd failed with error " << errno;
    return false;
  }
  if (!socket_.Bind(path)) {
    CLOG(ERROR) << "ERROR: bind failed with error " << errno << " (" << std::strerror(errno) << ")";
    Release();
    return false;
  }
  // Run as root, the service hands the file to the desktop user, whose program must write to it.
  // lchown: should the name have been swapped for a link meanwhile, only the link changes hands.
  if (::lchown(path.c_str(), platform::DesktopUser::Id(), static_cast<gid_t>(-1)) != 0) {
    CLOG(WARNING) << "the socket file stays root's: " << std::strerror(errno);
  }
  path_ = path;
  return true;
}

bool CommandSocket::Adopt(int fd, const std::string& path) {
  if (wakeFd_ < 0 || !socket_.Adopt(fd)) {
    CLOG(ERROR) << "ERROR: the socket systemd handed over cannot be used, error " << errno;
    return false;
  }
  path_ = path;
  return true;
}

CommandSocket::ReceiveResult CommandSocket::Peek(Sender& from) {
  uint8_t byte = 0;
  std::size_t received = 0;
  const ReceiveResult result = Receive(&byte, sizeof byte, received, from, MSG_PEEK);
  return result == ReceiveResult::kTooLong ? ReceiveResult::kDatagram : result;
}

CommandSocket::ReceiveResult CommandSocket::Receive(uint8_t* buffer, std::size_t size, std::size_t& received,
                                                    Sender& from) {
  return Receive(buffer, size, received, from, 0);
}

CommandSocket::ReceiveResult CommandSocket::Receive(uint8_t* buffer, std::size_t size, std::size_t& received,
                                                    Sender& from, int flags) {
  for (;;) {
    if (closed_ || socket_.Fd() < 0) {
      return ReceiveResult::kClosed;
    }
    pollfd ready[2] = {{socket_.Fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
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
    const ssize_t length = socket_.Receive(buffer, size, from, MSG_DONTWAIT | flags);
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

bool CommandSocket::SendTo(const std::string& text, const std::string& address) {
  std::lock_guard<std::mutex> lock(sendMutex_);
  if (closed_ || socket_.Fd() < 0) {
    return false;
  }
  if (!socket_.SendTo(text.data(), text.size(), address, MSG_DONTWAIT)) {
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
  socket_.Close();
}
