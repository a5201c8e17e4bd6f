#include "presenter/XlibThreads.h"

#include <X11/Xlib.h>

#include <mutex>

#include "platform/log/Log.h"

namespace {

int LogXError(Display* display, XErrorEvent* error) {
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  LOG(WARNING) << "X error " << static_cast<int>(error->error_code) << " (" << text << ") of request "
               << static_cast<int>(error->request_code) << " on resource 0x" << std::hex << error->resourceid;
  return 0;
}

}  // namespace

void XlibThreads::Init() {
  static std::once_flag once;
  std::call_once(once, [] {
    const bool threads = XInitThreads() != 0;
    XSetErrorHandler(&LogXError);
    CLOG(INFO) << "Xlib threads " << (threads ? "on" : "not available");
  });
}
