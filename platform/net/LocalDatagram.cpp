#include "platform/net/LocalDatagram.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// `address` as a sockaddr_un; false when it does not fit.
bool ToSocketAddress(const std::string& address, sockaddr_un& out, socklen_t& length) {
  out = sockaddr_un{};
  out.sun_family = AF_UNIX;
  if (address.empty() || address.size() >= sizeof out.sun_path) {
    errno = address.empty() ? EDESTADDRREQ : ENAMETOOLONG;
    return false;
  }
  std::memcpy(out.sun_path, address.data(), address.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
  return true;
}

}  // namespace

LocalDatagram::~LocalDatagram() { Close(); }

int LocalDatagram::Open() {
  if (fd_ < 0) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
      Close();
    }
  }
  return fd_;
}

bool LocalDatagram::Bind(const std::string& path) {
  if (Open() < 0) {
    return false;
  }
  if (path.empty()) {
    // With SO_PASSCRED set, an address length of just the family makes the kernel pick one.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(sa_family_t)) == 0;
  }
  sockaddr_un address{};
  socklen_t length = 0;
  if (!ToSocketAddress(path, address, length)) {
    return false;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
    ::unlink(path.c_str());
  }
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    return false;
  }
  path_ = path;
  return true;
}

bool LocalDatagram::Adopt(int fd) {
  int type = 0;
  sockaddr_un address{};
  socklen_t length = sizeof address;
  socklen_t typeLength = sizeof type;
  const int on = 1;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return false;
  }
  if (type != SOCK_DGRAM || address.sun_family != AF_UNIX) {
    errno = ENOTSOCK;
    return false;
  }
  // Handed over without close-on-exec: the programs the owner runs must not inherit it.
  if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
    return false;
  }
  Close();
  fd_ = fd;
  return true;
}

ssize_t LocalDatagram::Receive(uint8_t* buffer, std::size_t size, Sender& sender, int flags) {
  sockaddr_un from{};
  iovec data{buffer, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t length = ::recvmsg(fd_, &message, flags | MSG_TRUNC | MSG_CMSG_CLOEXEC);
  if (length < 0) {
    return -1;
  }
  sender = Sender();
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS &&
        header->cmsg_len == CMSG_LEN(sizeof(ucred))) {
      ucred credentials{};
      std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
      sender.uid = credentials.uid;
      sender.pid = credentials.pid;
    }
  }
  const socklen_t prefix = offsetof(sockaddr_un, sun_path);
  if (message.msg_namelen > prefix && message.msg_namelen <= sizeof from) {
    std::string address(from.sun_path, message.msg_namelen - prefix);
    // A path comes with its terminating zero; an abstract address starts with one and has none.
    if (address[0] != '\0') {
      address.resize(::strnlen(address.data(), address.size()));
    }
    sender.address = address;
  }
  return length;
}

bool LocalDatagram::SendTo(const void* data, std::size_t size, const std::string& address, int flags) {
  sockaddr_un to{};
  socklen_t length = 0;
  if (Open() < 0 || !ToSocketAddress(address, to, length)) {
    return false;
  }
  return ::sendto(fd_, data, size, flags | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), length) >= 0;
}

void LocalDatagram::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!path_.empty()) {
    ::unlink(path_.c_str());
    path_.clear();
  }
}

bool LocalDatagram::IsSocketOf(const std::string& path, uid_t uid) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && (info.st_uid == 0 || info.st_uid == uid);
}

}  // namespace platform
