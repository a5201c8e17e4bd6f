#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/DisplayConnections.h"

// Small Xlib queries the desktop's X11 parts share.
namespace platform::desktop::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { DisplayConnections::Close(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A connection to the default display (see DisplayConnections); null, with one warning in the log,
// when there is none.
DisplayPtr OpenDisplay(const DisplayConnections::Setup& setup = {});
// The children of `parent`, bottom of the stack first; empty when the query fails.
std::vector<Window> Children(Display* display, Window parent);
// The root's children and, inside a window manager's frames, their children: every window that
// can be a client's top-level window, top of the stack first as Win32 enumerates them.
std::vector<Window> TopLevelWindows(Display* display);
// Whether the window's class (WM_CLASS res_class) is `className`.
bool HasClass(Display* display, Window window, const std::string& className);

}  // namespace platform::desktop::x11
