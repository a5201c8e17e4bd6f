#include "phone/link/network/SpareReplySocket.h"

#include <unistd.h>

SpareReplySocket::~SpareReplySocket() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

int SpareReplySocket::Take(Ipv4Address local) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0 || local_ != local) {
    return -1;
  }
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void SpareReplySocket::Refill(Ipv4Address local, const Opener& open) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0 && local_ == local) {
    return;
  }
  const int fd = open(local);
  if (fd < 0) {
    return;
  }
  if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = fd;
  local_ = local;
}
