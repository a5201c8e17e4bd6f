#pragma once

#include <cstdint>
#include <string>

#include "platform/geometry/Rect.h"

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
  // The next top-level window of that class after `after` (0: the first); 0 when there is none.
  virtual WindowHandle FindNextTopLevelWindow(WindowHandle after, const std::string& className) { return 0; }
  // The window's outer rectangle in screen coordinates; false when the window is gone.
  virtual bool GetWindowRect(WindowHandle window, RECT& rect) { return false; }
};

}  // namespace platform::desktop
