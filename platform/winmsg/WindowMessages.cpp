#include "platform/winmsg/WindowMessages.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "platform/paths/KnownFolders.h"
#include "platform/winmsg/WindowMessageCodec.h"

namespace platform {
namespace {

// A datagram socket connected to the endpoint; -1 when nobody is bound there.
int Connect(const std::string& path) {
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof(address.sun_path)) {
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Window class and title as one file name: anything but letters, digits, '.', '-' and '_' becomes '_'.
std::string FileName(const std::string& text) {
  std::string name;
  for (const unsigned char c : text) {
    name += (std::isalnum(c) || c == '.' || c == '-' || c == '_') ? static_cast<char>(c) : '_';
  }
  return name;
}

// The endpoint path of a window below a session's runtime folder.
std::string PathIn(const std::string& runtime, const std::string& className, const std::string& title) {
  if (runtime.empty()) {
    return std::string();
  }
  return runtime + "/corvane-windows/" + FileName(className) + "." + FileName(title);
}

}  // namespace

std::string WindowMessages::EndpointPath(const std::string& className, const std::string& title) {
  return PathIn(KnownFolders::Runtime(), className, title);
}

WindowHandle WindowMessages::FindWindow(const std::string& className, const std::string& title) {
  return FindWindowIn(KnownFolders::Runtime(), className, title);
}

WindowHandle WindowMessages::FindWindowIn(const std::string& runtimeFolder, const std::string& className,
                                          const std::string& title) {
  const std::string path = PathIn(runtimeFolder, className, title);
  const int fd = Connect(path);
  if (fd < 0) {
    return WindowHandle{};
  }
  ::close(fd);
  return WindowHandle{path};
}

bool WindowMessages::Send(const WindowHandle& window, const WindowMessage& message) {
  const int fd = Connect(window.endpoint);
  if (fd < 0) {
    return false;
  }
  const auto bytes = WindowMessageCodec::Encode(message);
  const bool sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return sent;
}

}  // namespace platform
