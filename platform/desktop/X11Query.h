#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

// Small Xlib queries the desktop's X11 parts share.
namespace platform::desktop::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A connection to the default display; null, with one warning in the log, when there is none.
DisplayPtr OpenDisplay();
// The children of `parent`, bottom of the stack first; empty when the query fails.
std::vector<Window> Children(Display* display, Window parent);
// Whether the window's class (WM_CLASS res_class) is `className`.
bool HasClass(Display* display, Window window, const std::string& className);

}  // namespace platform::desktop::x11
