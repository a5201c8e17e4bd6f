#include "platform/mcu/McuManager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/pipe/NamedPipe.h"

namespace platform {
namespace {

constexpr char kSocketName[] = "mcu";
// A send to an MCU that stops reading must not hold the sending thread.
constexpr int kSendTimeoutMs = 2000;

bool ServedByUs(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    return false;
  }
  return peer.uid == ::getuid() || peer.uid == 0;
}

}  // namespace

McuManager::McuManager() = default;

McuManager::~McuManager() {
  std::lock_guard<std::mutex> connectLock(connectMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (descriptor_ >= 0) {
      ::shutdown(descriptor_, SHUT_RDWR);  // wakes the receive thread, which closes it
    }
  }
  if (receiver_.joinable()) {
    receiver_.join();
  }
}

std::string McuManager::SocketPath() {
  const std::string folder = NamedPipe::PipeFolder();
  return folder.empty() ? std::string() : folder + "/" + kSocketName;
}

void McuManager::SetOnRecvDataCallback(RecvCallback callback) {
  std::lock_guard<std::mutex> connectLock(connectMutex_);
  callback_ = std::move(callback);
}

bool McuManager::Start() {
  std::lock_guard<std::mutex> connectLock(connectMutex_);
  if (!Connect()) {
    return false;
  }
  started_ = true;
  return true;
}

void McuManager::OnAnyHidDevAdd(const std::string& devicePath) {
  std::lock_guard<std::mutex> connectLock(connectMutex_);
  if (!started_) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (descriptor_ >= 0) {
      return;
    }
  }
  CLOG(INFO) << "device arrived, opening the MCU again: " << devicePath;
  Connect();
}

void McuManager::OnAnyHidDevRemove(const std::string& devicePath) {
  // A link that breaks is noticed by the receive thread; nothing to do before that.
  (void)devicePath;
}

bool McuManager::Connect() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (descriptor_ >= 0) {
      return true;
    }
  }
  if (receiver_.joinable()) {
    receiver_.join();  // the descriptor is gone, so the thread has ended or is ending
  }
  const std::string path = SocketPath();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return false;
  }
  const int descriptor = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (descriptor < 0) {
    CLOG(WARNING) << "socket: " << std::strerror(errno);
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(descriptor);
    return false;
  }
  if (!ServedByUs(descriptor)) {
    CLOG(WARNING) << "the MCU socket is served by another user; not used";
    ::close(descriptor);
    return false;
  }
  timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
  ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    descriptor_ = descriptor;
  }
  receiver_ = std::thread(&McuManager::ReceiveLoop, this, descriptor, callback_);
  CLOG(INFO) << "MCU opened";
  return true;
}

void McuManager::ReceiveLoop(int descriptor, RecvCallback callback) {
  unsigned char packet[kPacketSize];
  for (;;) {
    const ssize_t received = ::recv(descriptor, packet, sizeof packet, MSG_TRUNC);
    if (received < 0 && errno == EINTR) {
      continue;
    }
    if (received <= 0) {
      break;
    }
    if (static_cast<size_t>(received) > sizeof packet) {
      CLOG(WARNING) << "dropped an MCU packet of " << received << " bytes";
      continue;
    }
    if (callback) {
      callback(packet, static_cast<unsigned>(received));
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (descriptor_ == descriptor) {
    descriptor_ = -1;
  }
  ::close(descriptor);
  CLOG(INFO) << "MCU link closed";
}

unsigned McuManager::SendData(const unsigned char* data, unsigned length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (descriptor_ < 0) {
    return 0;
  }
  const ssize_t sent = ::send(descriptor_, data, length, MSG_NOSIGNAL);
  return sent > 0 ? static_cast<unsigned>(sent) : 0;
}

}  // namespace platform
