#pragma once

#include <cstdint>
#include <string>

namespace platform::desktop {

using WindowHandle = std::uintptr_t;  // 0: no window

struct ScreenSize {
  int width = 0;
  int height = 0;
};

// What the desktop offers to programs that drive other programs' windows: the primary screen's
// size, top-level and child windows found by class name, bringing a window forward, and a left
// click at the pointer. Implementations may be called from any thread.
class DesktopBackend {
 public:
  virtual ~DesktopBackend() = default;

  virtual ScreenSize PrimaryScreenSize() = 0;
  virtual WindowHandle FindTopLevelWindow(const std::string& className) = 0;
  virtual WindowHandle FindChildWindow(WindowHandle parent, const std::string& className) = 0;
  virtual bool SetForegroundWindow(WindowHandle window) = 0;
  virtual void ClickLeftButton() = 0;
};

}  // namespace platform::desktop
