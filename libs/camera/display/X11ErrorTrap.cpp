#include "libs/camera/display/X11ErrorTrap.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_trapLock;
std::map<Display*, int> g_trapErrors;
XErrorHandler g_hostHandler = nullptr;

int OnCameraXError(Display* display, XErrorEvent* event) {
  {
    std::lock_guard<std::mutex> guard(g_trapLock);
    auto watched = g_trapErrors.find(display);
    if (watched != g_trapErrors.end()) {
      if (watched->second == 0) watched->second = event->error_code;
      return 0;
    }
  }
  return g_hostHandler != nullptr ? g_hostHandler(display, event) : 0;
}

}  // namespace

void X11ErrorTrap::Watch(Display* display) {
  static std::once_flag installed;
  std::call_once(installed, [] { g_hostHandler = XSetErrorHandler(OnCameraXError); });
  std::lock_guard<std::mutex> guard(g_trapLock);
  g_trapErrors[display] = 0;
}

void X11ErrorTrap::Forget(Display* display) {
  std::lock_guard<std::mutex> guard(g_trapLock);
  g_trapErrors.erase(display);
}

int X11ErrorTrap::Sync(Display* display) {
  XSync(display, False);
  std::lock_guard<std::mutex> guard(g_trapLock);
  int& error = g_trapErrors[display];
  const int first = error;
  error = 0;
  return first;
}
