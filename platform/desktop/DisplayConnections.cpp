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
  X11Errors::Adopt(display);
  if (setup) {
    setup(display);
  }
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
