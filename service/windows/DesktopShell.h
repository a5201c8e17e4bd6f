#pragma once

// The shell's "show desktop" for the phone's command. Not available yet. Command thread only.
class DesktopShell {
 public:
  // False: the desktop is not shown.
  static bool ShowDesktop();
};
