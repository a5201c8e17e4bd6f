// Top-level windows in stacking order and their rectangles on the X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "platform/desktop/X11Desktop.h"
#include "platform/desktop/X11Errors.h"
#include "platform/desktop/X11Query.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

using x11::DisplayPtr;
using x11::HasClass;

}  // namespace

WindowHandle X11Desktop::FindNextTopLevelWindow(WindowHandle after, const std::string& className) {
  DisplayPtr display = x11::OpenDisplay();
  if (!display) return 0;
  X11Errors::Expected windowsGone(display.get());
  bool passed = after == 0;
  WindowHandle found = 0;
  for (Window window : x11::TopLevelWindows(display.get())) {
    if (!passed) {
      passed = window == after;
      continue;
    }
    if (HasClass(display.get(), window, className)) {
      found = window;
      break;
    }
  }
  return found;
}

bool X11Desktop::GetWindowRect(WindowHandle window, RECT& rect) {
  DisplayPtr display = x11::OpenDisplay();
  if (!display || window == 0) return false;
  Display* d = display.get();
  XWindowAttributes attributes{};
  Window child = 0;
  int x = 0;
  int y = 0;
  bool ok = false;
  {
    X11Errors::Expected windowGone(d);
    ok = XGetWindowAttributes(d, static_cast<Window>(window), &attributes) &&
         XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), 0, 0, &x, &y, &child);
  }
  if (!ok) return false;
  rect = {x, y, x + attributes.width, y + attributes.height};
  return true;
}

}  // namespace platform::desktop
