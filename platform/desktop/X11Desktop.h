#pragma once

#include "platform/desktop/DesktopBackend.h"

namespace platform::desktop {

// The session's X server: screen size of the default screen, windows found by their WM_CLASS
// class, activation through the window manager (_NET_ACTIVE_WINDOW) and a left click through
// XTest. Every request opens its own connection, so it may come from any thread.
class X11Desktop : public DesktopBackend {
 public:
  ScreenSize PrimaryScreenSize() override;
  WindowHandle FindTopLevelWindow(const std::string& className) override;
  WindowHandle FindChildWindow(WindowHandle parent, const std::string& className) override;
  bool SetForegroundWindow(WindowHandle window) override;
  void ClickLeftButton() override;
  // X11DesktopGeometry.cpp
  WindowHandle FindNextTopLevelWindow(WindowHandle after, const std::string& className) override;
  bool GetWindowRect(WindowHandle window, RECT& rect) override;
};

}  // namespace platform::desktop
