#pragma once

// The phone's "show desktop": the window manager's showing-desktop mode (EWMH), a state rather than
// a toggle, so asking twice still shows the desktop. Command thread only.
class DesktopShell {
 public:
  // False, with the reason logged, when no window manager supporting the mode runs.
  static bool ShowDesktop();
};
