// Top-level windows in stacking order and their rectangles on the X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <vector>

#include "platform/desktop/X11Desktop.h"
#include "platform/desktop/X11Query.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

using x11::Children;
using x11::DisplayPtr;
using x11::HasClass;

// The root's children and, inside a window manager's frames, their children: every window that
// can be a client's top-level window, top of the stack first as Win32 enumerates them.
std::vector<Window> TopLevelCandidates(Display* display) {
  std::vector<Window> result;
  std::vector<Window> roots = Children(display, DefaultRootWindow(display));
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    result.push_back(*it);
    std::vector<Window> inner = Children(display, *it);
    result.insert(result.end(), inner.rbegin(), inner.rend());
  }
  return result;
}

// Ignores the BadWindow of a window that went away between the query and the request.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

WindowHandle X11Desktop::FindNextTopLevelWindow(WindowHandle after, const std::string& className) {
  DisplayPtr display = x11::OpenDisplay();
  if (!display) return 0;
  auto previous = XSetErrorHandler(IgnoreErrors);
  bool passed = after == 0;
  WindowHandle found = 0;
  for (Window window : TopLevelCandidates(display.get())) {
    if (!passed) {
      passed = window == after;
      continue;
    }
    if (HasClass(display.get(), window, className)) {
      found = window;
      break;
    }
  }
  XSetErrorHandler(previous);
  return found;
}

bool X11Desktop::GetWindowRect(WindowHandle window, RECT& rect) {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display || window == 0) return false;
  Display* d = display.get();
  auto previous = XSetErrorHandler(IgnoreErrors);
  XWindowAttributes attributes{};
  Window child = 0;
  int x = 0;
  int y = 0;
  bool ok = XGetWindowAttributes(d, static_cast<Window>(window), &attributes) &&
            XTranslateCoordinates(d, static_cast<Window>(window), DefaultRootWindow(d), 0, 0, &x, &y, &child);
  XSetErrorHandler(previous);
  if (!ok) return false;
  rect = {x, y, x + attributes.width, y + attributes.height};
  return true;
}

}  // namespace platform::desktop
