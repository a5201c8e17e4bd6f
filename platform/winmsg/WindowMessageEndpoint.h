#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/winmsg/WindowMessages.h"

namespace platform {

// The receiving side of a window's messages. Messages are handed to the handler on the endpoint's
// own thread, in arrival order; only messages from processes of the same user (or root) are taken,
// others are logged and dropped. Owned by the window that opened it; Close (or the destructor)
// waits for a handler that is running.
class WindowMessageEndpoint {
 public:
  using Handler = std::function<void(const WindowMessage&)>;

  WindowMessageEndpoint() = default;
  WindowMessageEndpoint(const WindowMessageEndpoint&) = delete;
  WindowMessageEndpoint& operator=(const WindowMessageEndpoint&) = delete;
  ~WindowMessageEndpoint();

  // False when the endpoint cannot be bound (for example another live window holds the name).
  bool Open(const std::string& className, const std::string& title, Handler handler);
  void Close();

 private:
  void Run();

  int socket_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  Handler handler_;
  std::thread thread_;
};

}  // namespace platform
