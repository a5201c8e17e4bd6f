#pragma once

#include <X11/Xlib.h>

// The library's own X connections meet errors the host must never see: a window the host named
// may be gone. Errors on a watched connection are noted for it and read back after a round trip;
// those of every other connection go to the handler that was there before. Any thread.
class X11ErrorTrap {
 public:
  static void Watch(Display* display);
  static void Forget(Display* display);
  // Waits for the server to have done every request sent on `display`; the code of the first
  // error since the last call, or 0.
  static int Sync(Display* display);
};
