#include "platform/winmsg/WindowMessageEndpoint.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/winmsg/WindowMessageCodec.h"

namespace platform {

WindowMessageEndpoint::~WindowMessageEndpoint() { Close(); }

bool WindowMessageEndpoint::Open(const std::string& className, const std::string& title, Handler handler) {
  Close();
  const std::string path = WindowMessages::EndpointPath(className, title);
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof(address.sun_path) ||
      !KnownFolders::EnsurePrivateDirectory(std::filesystem::path(path).parent_path().string())) {
    CLOG(ERROR) << "no private runtime folder for the window endpoint";
    return false;
  }
  if (WindowMessages::FindWindow(className, title)) {
    CLOG(WARNING) << "another window already takes messages at " << path;
    return false;
  }
  ::unlink(path.c_str());  // a stale endpoint of a window that is gone
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  if (socket_ < 0 || ::setsockopt(socket_, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0 ||
      ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    CLOG(ERROR) << "cannot open the window endpoint " << path << ", errno " << errno;
    Close();
    return false;
  }
  ::chmod(path.c_str(), 0600);
  path_ = path;
  handler_ = std::move(handler);
  thread_ = std::thread([this] { Run(); });
  return true;
}

void WindowMessageEndpoint::Close() {
  if (thread_.joinable()) {
    const char stop = 1;
    (void)!::write(wake_[1], &stop, 1);  // a full pipe wakes the thread all the same
    thread_.join();
  }
  for (int* fd : {&socket_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  }
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

void WindowMessageEndpoint::Run() {
  for (;;) {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      CLOG(ERROR) << "poll failed, errno " << errno;
      return;
    }
    if (fds[1].revents != 0) {
      return;
    }
    uint8_t data[64];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{data, sizeof(data)};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    const ssize_t size = ::recvmsg(socket_, &header, MSG_DONTWAIT);
    if (size < 0) {
      continue;
    }
    const cmsghdr* message = CMSG_FIRSTHDR(&header);
    ucred sender{};
    if (message == nullptr || message->cmsg_type != SCM_CREDENTIALS) {
      CLOG(WARNING) << "dropped a window message without sender credentials";
      continue;
    }
    std::memcpy(&sender, CMSG_DATA(message), sizeof(sender));
    if (sender.uid != ::geteuid() && sender.uid != 0) {
      CLOG(WARNING) << "dropped a window message from uid " << sender.uid;
      continue;
    }
    const auto decoded = WindowMessageCodec::Decode(data, static_cast<size_t>(size));
    if (!decoded) {
      CLOG(WARNING) << "dropped a malformed window message of " << size << " bytes";
      continue;
    }
    handler_(*decoded);
  }
}

}  // namespace platform
