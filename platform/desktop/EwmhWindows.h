#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/DesktopBackend.h"

namespace platform::desktop {

// The session's top-level windows as the window manager keeps them (EWMH and ICCCM properties):
// its client list, each client's state, owner, title and type, the active window and the
// "showing desktop" mode. One X connection per object, opened by the constructor; X errors (a
// window that is gone) come back as empty results and never end the program. One thread at a time.
class EwmhWindows {
 public:
  EwmhWindows();
  ~EwmhWindows();
  EwmhWindows(const EwmhWindows&) = delete;
  EwmhWindows& operator=(const EwmhWindows&) = delete;

  // False when no X display could be opened; every call then returns its empty result.
  bool Ok() const;
  // An EWMH window manager runs (its check window names itself).
  bool WindowManagerRuns();
  // The atom is in the window manager's _NET_SUPPORTED.
  bool Supports(const std::string& atomName);

  // _NET_CLIENT_LIST in the window manager's order; empty without a window manager.
  std::vector<WindowHandle> ClientList();
  // _NET_ACTIVE_WINDOW; 0 when none is active.
  WindowHandle ActiveWindow();
  // WM_STATE is missing or Withdrawn: the window is not on the desktop at all.
  bool IsWithdrawn(WindowHandle window);
  // WM_STATE is Iconic (minimised).
  bool IsIconic(WindowHandle window);
  // WM_TRANSIENT_FOR: the window this one belongs to; 0 when none (or the root window).
  WindowHandle TransientFor(WindowHandle window);
  // _NET_WM_NAME, else WM_NAME, as UTF-8; empty when it has none.
  std::string Title(WindowHandle window);
  // A window that no task bar lists: a _NET_WM_WINDOW_TYPE without NORMAL or DIALOG, or
  // _NET_WM_STATE_SKIP_TASKBAR.
  bool IsToolWindow(WindowHandle window);

  // Maps the window again, which takes a minimised window out of its iconic state. False when the
  // window is gone.
  bool Map(WindowHandle window);
  // Asks the window manager to enter (or leave) its "showing desktop" mode. False when no window
  // manager supporting it runs.
  bool RequestShowingDesktop(bool show);
  // _NET_SHOWING_DESKTOP on the root is 1.
  bool ShowingDesktop();

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

}  // namespace platform::desktop
