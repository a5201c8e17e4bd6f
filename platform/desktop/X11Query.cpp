#include "platform/desktop/X11Query.h"

#include <X11/Xutil.h>

#include "platform/log/Log.h"

namespace platform::desktop::x11 {

DisplayPtr OpenDisplay(const DisplayConnections::Setup& setup) {
  DisplayPtr display(DisplayConnections::Open(setup));
  if (!display) CLOG(WARNING) << "no X display";
  return display;
}

std::vector<Window> Children(Display* display, Window parent) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return result;
  result.assign(children, children + count);
  if (children) XFree(children);
  return result;
}

std::vector<Window> TopLevelWindows(Display* display) {
  std::vector<Window> result;
  std::vector<Window> roots = Children(display, DefaultRootWindow(display));
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    result.push_back(*it);
    std::vector<Window> inner = Children(display, *it);
    result.insert(result.end(), inner.rbegin(), inner.rend());
  }
  return result;
}

bool HasClass(Display* display, Window window, const std::string& className) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  bool match = hint.res_class && className == hint.res_class;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return match;
}

}  // namespace platform::desktop::x11
