#include "platform/desktop/DisplayConnections.h"

#include <X11/Xlib.h>

#include <mutex>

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
  if (display != nullptr && setup) {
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
}

void DisplayConnections::Alone(const std::function<void()>& work) {
  std::lock_guard<std::mutex> guard(Lock());
  work();
}

}  // namespace platform::desktop
