#pragma once

#include <cstdint>

#include "platform/desktop/DesktopBackend.h"

namespace platform::desktop {

// The active window of the session's X server and how another window becomes the active one:
// through the window manager (_NET_ACTIVE_WINDOW) while one runs, through the input focus when none
// does. Every call opens its own connection, so it may come from any thread. X errors (a window
// that is gone, one that cannot take the focus) come back as results and never end the program.
class X11WindowFocus {
 public:
  // The window manager's active window; without a window manager, the window that holds the input
  // focus. 0 when there is none or no X display.
  static WindowHandle ActiveWindow();
  // The process id the window, or the nearest of its ancestors that names one, gives in
  // _NET_WM_PID. 0 when none does or the window is gone.
  static uint32_t OwnerProcessId(WindowHandle window);
  // Raises the window and asks the window manager to make it the active one; without a window
  // manager gives it the input focus itself. False when the window is gone, cannot take the focus
  // (not mapped) or there is no X display.
  static bool Activate(WindowHandle window);
};

}  // namespace platform::desktop
