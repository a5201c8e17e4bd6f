#include "service/windows/DesktopShell.h"

#include "platform/desktop/EwmhWindows.h"
#include "platform/log/Log.h"

bool DesktopShell::ShowDesktop() {
  platform::desktop::EwmhWindows windows;
  if (!windows.Supports("_NET_SHOWING_DESKTOP")) {
    CLOG(WARNING) << "no window manager with a showing-desktop mode runs";
    return false;
  }
  if (!windows.RequestShowingDesktop(true)) {
    CLOG(WARNING) << "the window manager was not reached";
    return false;
  }
  CLOG(INFO) << "showing the desktop";
  return true;
}
