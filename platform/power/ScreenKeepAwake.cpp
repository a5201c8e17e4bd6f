#include "platform/power/ScreenKeepAwake.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/log/Log.h"

namespace platform {

ScreenKeepAwake::~ScreenKeepAwake() { Release(); }

bool ScreenKeepAwake::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (display_ != nullptr) {
    return true;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    CLOG(WARNING) << "no display to keep awake";
    return false;
  }
  int eventBase = 0;
  int errorBase = 0;
  if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
    CLOG(WARNING) << "the X server has no screen saver extension";
    XCloseDisplay(display);
    return false;
  }
  XScreenSaverSuspend(display, True);
  XFlush(display);
  display_ = display;
  held_ = true;
  CLOG(INFO) << "screen saver and power saving suspended";
  return true;
}

void ScreenKeepAwake::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (display_ == nullptr) {
    return;
  }
  XScreenSaverSuspend(display_, False);
  XCloseDisplay(display_);
  display_ = nullptr;
  held_ = false;
  CLOG(INFO) << "screen saver and power saving allowed again";
}

}  // namespace platform
