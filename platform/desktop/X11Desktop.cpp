#include "platform/desktop/X11Desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

#include "platform/desktop/X11Query.h"
#include "platform/log/Log.h"

namespace platform::desktop {

namespace {

using x11::Children;
using x11::DisplayPtr;
using x11::HasClass;
using x11::OpenDisplay;

// The first window of that class below `parent`, searching `depth` levels down.
Window FindBelow(Display* display, Window parent, const std::string& className, int depth) {
  const std::vector<Window> children = Children(display, parent);
  for (Window child : children) {
    if (HasClass(display, child, className)) return child;
  }
  for (std::size_t i = 0; i < children.size() && depth > 1; ++i) {
    if (Window found = FindBelow(display, children[i], className, depth - 1)) return found;
  }
  return 0;
}

// Top-level windows may sit one level down, inside the window manager's frame.
constexpr int kTopLevelDepth = 2;
constexpr int kChildDepth = 8;

}  // namespace

ScreenSize X11Desktop::PrimaryScreenSize() {
  DisplayPtr display = OpenDisplay();
  if (!display) return {};
  int screen = DefaultScreen(display.get());
  return {DisplayWidth(display.get(), screen), DisplayHeight(display.get(), screen)};
}

WindowHandle X11Desktop::FindTopLevelWindow(const std::string& className) {
  DisplayPtr display = OpenDisplay();
  if (!display) return 0;
  return FindBelow(display.get(), DefaultRootWindow(display.get()), className, kTopLevelDepth);
}

WindowHandle X11Desktop::FindChildWindow(WindowHandle parent, const std::string& className) {
  DisplayPtr display = OpenDisplay();
  if (!display || parent == 0) return 0;
  return FindBelow(display.get(), static_cast<Window>(parent), className, kChildDepth);
}

bool X11Desktop::SetForegroundWindow(WindowHandle window) {
  DisplayPtr display = OpenDisplay();
  if (!display || window == 0) return false;
  Display* d = display.get();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // a request from a pager-like tool: honoured without a time stamp
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XRaiseWindow(d, static_cast<Window>(window));
  XSync(d, False);
  return true;
}

void X11Desktop::ClickLeftButton() {
  bool xtest = false;
  DisplayPtr display = OpenDisplay([&xtest](Display* d) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    xtest = XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor) != 0;
  });
  if (!display) return;
  if (!xtest) {
    CLOG(WARNING) << "no XTest extension";
    return;
  }
  XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime);
  XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
  XSync(display.get(), False);
}

}  // namespace platform::desktop
