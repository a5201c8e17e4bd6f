#pragma once

// Process-wide Xlib set-up for windows that run on threads of their own. Call Init at program start,
// before any Xlib call: it makes Xlib thread-safe and replaces Xlib's default error handler, which
// ends the process, with one that logs the error.
class XlibThreads {
 public:
  static void Init();
};
