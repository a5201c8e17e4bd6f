#include "presenter/overlays/XlibThreads.h"

#include <X11/Xlib.h>

#include <mutex>

#include "platform/desktop/X11Errors.h"
#include "platform/log/Log.h"

void XlibThreads::Init() {
  static std::once_flag once;
  std::call_once(once, [] {
    const bool threads = XInitThreads() != 0;
    platform::desktop::X11Errors::Install();
    CLOG(INFO) << "Xlib threads " << (threads ? "on" : "not available");
  });
}
