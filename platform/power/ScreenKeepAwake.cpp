#include "platform/power/ScreenKeepAwake.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

namespace platform {

ScreenKeepAwake::~ScreenKeepAwake() { Release(); }

bool ScreenKeepAwake::Hold() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (display_ != nullptr) {
    return true;
  }
  bool saver = false;
  Display* display = desktop::DisplayConnections::Open([&saver](Display* d) {
    int eventBase = 0;
    int errorBase = 0;
    saver = XScreenSaverQueryExtension(d, &eventBase, &errorBase) != 0;
  });
  if (display == nullptr) {
    CLOG(WARNING) << "no display to keep awake";
    return false;
  }
  if (!saver) {
    CLOG(WARNING) << "the X server has no screen saver extension";
    desktop::DisplayConnections::Close(display);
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
  desktop::DisplayConnections::Close(display_);
  display_ = nullptr;
  held_ = false;
  CLOG(INFO) << "screen saver and power saving allowed again";
}

}  // namespace platform
