#include "libs/camera/display/WindowMessageSender.h"

#include <X11/Xlib.h>

#include "libs/camera/display/X11ErrorTrap.h"
#include "platform/log/Log.h"

WindowMessageSender::WindowMessageSender(uint32_t window) : window_(window), display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) {
    CLOG(WARNING) << "no X display: window 0x" << std::hex << window << " gets no messages";
    return;
  }
  X11ErrorTrap::Watch(display_);
}

WindowMessageSender::~WindowMessageSender() {
  if (display_ == nullptr) return;
  X11ErrorTrap::Forget(display_);
  XCloseDisplay(display_);
}

bool WindowMessageSender::Send(long message, long wParam, long lParam) {
  std::lock_guard<std::mutex> guard(lock_);
  if (display_ == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "RQTCAM_WINDOW_MESSAGE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = message;
  event.xclient.data.l[1] = wParam;
  event.xclient.data.l[2] = lParam;
  XSendEvent(display_, window_, False, NoEventMask, &event);
  const int error = X11ErrorTrap::Sync(display_);
  if (error != 0) {
    CLOG(WARNING) << "message 0x" << std::hex << message << " to window 0x" << window_ << " failed: X error "
                  << std::dec << error;
  }
  return error == 0;
}
