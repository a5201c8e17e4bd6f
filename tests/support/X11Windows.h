#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>
#include <vector>

namespace corvane::test {

// What a test sees of top-level windows on the X server, read on the caller's connection.
struct X11WindowState {
  bool exists = false;
  bool mapped = false;
  bool overrideRedirect = false;
  int x = 0;  // on the root window
  int y = 0;
  int width = 0;
  int height = 0;
  int depth = 0;
};

// The children of the root window whose WM_CLASS class is `className`, bottom to top.
inline std::vector<Window> WindowsOfClass(Display* display, const std::string& className) {
  std::vector<Window> found;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display, children[i], &hint) != 0) {
      if (hint.res_class != nullptr && className == hint.res_class) {
        found.push_back(children[i]);
      }
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

// The state of `window`; exists is false when the server does not know it.
inline X11WindowState StateOf(Display* display, Window window) {
  X11WindowState state;
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attributes{};
  const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!known) {
    return state;
  }
  state.exists = true;
  state.mapped = attributes.map_state == IsViewable;
  state.overrideRedirect = attributes.override_redirect != 0;
  state.width = attributes.width;
  state.height = attributes.height;
  state.depth = attributes.depth;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &state.x, &state.y, &child);
  return state;
}

}  // namespace corvane::test
