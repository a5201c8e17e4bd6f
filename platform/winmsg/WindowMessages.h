#pragma once

#include <cstdint>
#include <string>

#include "platform/winmsg/WindowHandle.h"

namespace platform {

// One window message: a number and two parameters.
struct WindowMessage {
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};

// Messages between the windows of our programs in one user session. A window that takes messages
// opens a WindowMessageEndpoint named after its class and title; senders find it by the same names.
class WindowMessages {
 public:
  // The endpoint path of the window with this class and title, in the session's runtime folder.
  static std::string EndpointPath(const std::string& className, const std::string& title);

  // The window with this class and title when one is open and taking messages.
  static WindowHandle FindWindow(const std::string& className, const std::string& title);
  // The same in the session whose runtime folder is given: a program running for another user's
  // session (the elevated service) reaches that session's windows.
  static WindowHandle FindWindowIn(const std::string& runtimeFolder, const std::string& className,
                                   const std::string& title);

  // Delivers the message to the window; false when the window is gone.
  static bool Send(const WindowHandle& window, const WindowMessage& message);
};

}  // namespace platform
