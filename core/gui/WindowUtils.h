#pragma once

#include <string>

#include "platform/desktop/DesktopBackend.h"

class QWidget;

// Small window helpers shared by the video window, the slide-show control, the picture windows
// and the presenter tools.

// The folder of the running executable, without a trailing separator; computed once. Any thread.
std::wstring GetModuleDirectory();

// Brings a native top-level window to the front and gives it the input focus. False, leaving the
// window alone, while a window of this process is the active one (the window system's own rule
// then decides); false as well for window 0 or a window that is gone. Any thread.
bool ForceForegroundWindow(platform::desktop::WindowHandle window);

// Raises the widget when it is the active window; otherwise does nothing. GUI thread.
void RaiseIfActive(QWidget* widget);
