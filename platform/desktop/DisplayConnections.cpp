#include "platform/desktop/DisplayConnections.h"

#include <X11/Xlib.h>

#include <mutex>

#include "platform/desktop/X11Errors.h"

namespace platform::desktop {

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

Display* DisplayConnections::Open(const Setup& setup) {
  std::lock_guard<std::mutex> guard(Lock());
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return nullptr;
  }
  X11Errors::Install();
  if (setup) {
    setup(display);
  }
  // Only now is the connection ours, to outlive its loss. libXext 1.3.4 frees a connection's
  // generic-event record while its list still holds it when the server goes away during the version
  // query of the connection's first extension; its close would then free that record again and its
  // list is memory used after free. A loss during the setup is one of a connection not yet ours:
  // it ends the program, as a loss during XOpenDisplay does.
  X11Errors::Adopt(display);
  return display;
}

void DisplayConnections::Close(Display* display) {
  if (display == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> guard(Lock());
  XCloseDisplay(display);
  X11Errors::Forget(display);  // under the lock: no new connection can have its address yet
}

void DisplayConnections::Alone(const std::function<void()>& work) {
  std::lock_guard<std::mutex> guard(Lock());
  work();
}

}  // namespace platform::desktop
