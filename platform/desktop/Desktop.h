#pragma once

#include <memory>
#include <string>

#include "platform/desktop/DesktopBackend.h"

namespace platform::desktop {

// The desktop of the session, through the backend that is installed: the X server unless another
// one is set. Thread-safe.
class Desktop {
 public:
  // Null returns to the X server.
  static void SetBackend(std::shared_ptr<DesktopBackend> backend);

  static ScreenSize PrimaryScreenSize();
  static WindowHandle FindTopLevelWindow(const std::string& className);
  static WindowHandle FindChildWindow(WindowHandle parent, const std::string& className);
  static bool SetForegroundWindow(WindowHandle window);
  static void ClickLeftButton();
  static WindowHandle FindNextTopLevelWindow(WindowHandle after, const std::string& className);
  static bool GetWindowRect(WindowHandle window, RECT& rect);

 private:
  static std::shared_ptr<DesktopBackend> Backend();
};

}  // namespace platform::desktop
