#pragma once

// Process-wide Xlib set-up for windows that run on threads of their own. Call Init at program start,
// before any Xlib call: it makes Xlib thread-safe and installs the process's X error handlers
// (platform::desktop::X11Errors) in place of Xlib's defaults, which end the process.
class XlibThreads {
 public:
  static void Init();
};
