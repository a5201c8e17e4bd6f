#include "platform/pipe/NamedPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/paths/KnownFolders.h"

namespace platform {
namespace {

constexpr char kPipePrefix[] = "\\\\.\\pipe\\";
constexpr char kPipeFolderName[] = "corvane-pipes";
constexpr int kBusyRetryMs = 50;

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on the descriptor until the deadline; false on time-out or error.
bool WaitFor(int descriptor, short events, Clock::time_point deadline, bool& timedOut) {
  timedOut = false;
  for (;;) {
    pollfd entry{descriptor, events, 0};
    const int ready = ::poll(&entry, 1, RemainingMs(deadline));
    if (ready > 0) {
      return true;
    }
    if (ready == 0) {
      timedOut = true;
      return false;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

bool PeerIsTrusted(int descriptor) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return false;
  }
  return credentials.uid == ::getuid() || credentials.uid == 0;
}

}  // namespace

std::string NamedPipe::PipeFolder() {
  const std::string runtime = KnownFolders::Runtime();
  if (runtime.empty()) {
    return std::string();
  }
  const std::string folder = runtime + "/" + kPipeFolderName;
  return KnownFolders::EnsurePrivateDirectory(folder) ? folder : std::string();
}

std::string NamedPipe::SocketPath(const std::string& fullName) {
  const std::size_t prefixLength = sizeof(kPipePrefix) - 1;
  if (fullName.compare(0, prefixLength, kPipePrefix) != 0) {
    return std::string();
  }
  const std::string name = fullName.substr(prefixLength);
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return std::string();
  }
  const std::string folder = PipeFolder();
  if (folder.empty()) {
    return std::string();
  }
  const std::string path = folder + "/" + name;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    return std::string();
  }
  return path;
}

int NamedPipe::Open(const std::string& fullName, int busyWaitMs) {
  const std::string path = SocketPath(fullName);
  if (path.empty()) {
    return -1;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(busyWaitMs);
  for (;;) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
      return -1;
    }
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      if (!PeerIsTrusted(descriptor)) {
        ::close(descriptor);
        return -1;
      }
      return descriptor;  // stays non-blocking: every read and write waits with a deadline
    }
    const int error = errno;
    ::close(descriptor);
    // EAGAIN on a Unix socket is the server's full backlog: every instance busy.
    if (error != EAGAIN || RemainingMs(deadline) == 0) {
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMs));
  }
}

NamedPipe::IoResult NamedPipe::ReadExact(int descriptor, void* buffer, std::size_t length, int timeoutMs) {
  auto* bytes = static_cast<char*>(buffer);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::recv(descriptor, bytes + done, length - done, 0);
    if (got > 0) {
      done += static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) {
      return IoResult::kClosed;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return errno == ECONNRESET ? IoResult::kClosed : IoResult::kFailed;
    }
    bool timedOut = false;
    if (!WaitFor(descriptor, POLLIN, deadline, timedOut)) {
      return timedOut ? IoResult::kTimedOut : IoResult::kFailed;
    }
  }
  return IoResult::kDone;
}

NamedPipe::IoResult NamedPipe::WriteAll(int descriptor, const void* data, std::size_t length, int timeoutMs) {
  const auto* bytes = static_cast<const char*>(data);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t sent = ::send(descriptor, bytes + done, length - done, MSG_NOSIGNAL);
    if (sent >= 0) {
      done += static_cast<std::size_t>(sent);
      continue;
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == EPIPE || errno == ECONNRESET) {
      return IoResult::kClosed;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      return IoResult::kFailed;
    }
    bool timedOut = false;
    if (!WaitFor(descriptor, POLLOUT, deadline, timedOut)) {
      return timedOut ? IoResult::kTimedOut : IoResult::kFailed;
    }
  }
  return IoResult::kDone;
}

void NamedPipe::Close(int descriptor) {
  if (descriptor >= 0) {
    ::close(descriptor);
  }
}

}  // namespace platform
