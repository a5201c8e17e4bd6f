#include "phone/features/netmgr/ListenerSlot.h"

#include <sys/socket.h>
#include <unistd.h>

void ListenerSlot::Set(int socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  socket_ = socket;
}

bool ListenerSlot::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ < 0) {
    return false;
  }
  ::shutdown(socket_, SHUT_RDWR);
  socket_ = -1;
  return true;
}

void ListenerSlot::Release(int socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (socket_ == socket) {
    socket_ = -1;
  }
  ::close(socket);
}

bool ListenerSlot::Holds(int socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  return socket_ == socket;
}
