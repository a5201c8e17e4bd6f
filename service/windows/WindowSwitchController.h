#pragma once

#include <mutex>
#include <vector>

#include "platform/desktop/DesktopBackend.h"

namespace platform::desktop {
class EwmhWindows;
}

// Brings the next top-level window to the front for the phone's "switch window" command, like the
// task switcher: the windows are the window manager's clients that a task bar would list, ordered
// by their window ids. Only the command thread switches; the list mutex guards every change of the
// list all the same.
class WindowSwitchController {
 public:
  using WindowHandle = platform::desktop::WindowHandle;

  // Made on first use (with one refresh), never destroyed.
  static WindowSwitchController* Instance();

  WindowSwitchController();

  // Refills the list from the window manager's client list; empty without a window manager.
  void Refresh();
  // The window after the active one's switch root (or after the last switched one when that is
  // not in the list; else the first) comes to the front and becomes the last switched window.
  void SwitchToNext();
  // Maps a minimised window again, asks the window manager to activate it and reads the outcome
  // back for a bounded time; a window that did not become active is logged. 0 does nothing.
  void SwitchForegroundWindow(WindowHandle window);

  // On the desktop (not withdrawn), its own switch root, titled and not a tool window.
  static bool IsSwitchableWindow(platform::desktop::EwmhWindows& windows, WindowHandle window);
  // The window without owner that `window` belongs to through WM_TRANSIENT_FOR; 0 when that one
  // is not on the desktop (or the owners form a loop).
  static WindowHandle GetSwitchRoot(platform::desktop::EwmhWindows& windows, WindowHandle window);
  // Adds a switchable window to the controller's list. Always true: the enumeration goes on.
  static bool EnumWindowsCallback(platform::desktop::EwmhWindows& windows, WindowHandle window,
                                  WindowSwitchController* controller);

  // The list of the last refresh, in the order it was found (sorted once a switch has run).
  std::vector<WindowHandle> Windows() const;

 private:
  mutable std::mutex listMutex_;
  std::vector<WindowHandle> windows_;
  WindowHandle lastSwitched_ = 0;
};
