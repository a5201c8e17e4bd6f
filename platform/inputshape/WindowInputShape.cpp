#include "platform/inputshape/WindowInputShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <memory>

#include "platform/log/Log.h"

namespace platform::inputshape {

namespace {

// A bad window id must not end the program through Xlib's default handler.
thread_local bool t_failed = false;

int KeepGoing(Display*, XErrorEvent* error) {
  CLOG(ERROR) << "X error " << static_cast<int>(error->error_code);
  t_failed = true;
  return 0;
}

// Closes the connection and gives the process its previous error handler back.
struct DisplayCloser {
  XErrorHandler previous = nullptr;
  void operator()(Display* display) const {
    XCloseDisplay(display);
    XSetErrorHandler(previous);
  }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr OpenWithShape() {
  const XErrorHandler previous = XSetErrorHandler(KeepGoing);
  t_failed = false;
  DisplayPtr display(XOpenDisplay(nullptr), DisplayCloser{previous});
  if (!display) {
    XSetErrorHandler(previous);
    CLOG(ERROR) << "no X display";
    return display;
  }
  int eventBase = 0;
  int errorBase = 0;
  if (!XShapeQueryExtension(display.get(), &eventBase, &errorBase)) {
    CLOG(ERROR) << "the X server has no shape extension";
    display.reset();
  }
  return display;
}

}  // namespace

bool WindowInputShape::SetRects(uintptr_t window, const std::vector<RECT>& rects) {
  DisplayPtr display = OpenWithShape();
  if (!display || window == 0) {
    return false;
  }
  std::vector<XRectangle> shape;
  shape.reserve(rects.size());
  for (const RECT& r : rects) {
    if (r.right > r.left && r.bottom > r.top) {
      shape.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                 static_cast<unsigned short>(r.right - r.left),
                                 static_cast<unsigned short>(r.bottom - r.top)});
    }
  }
  XShapeCombineRectangles(display.get(), static_cast<Window>(window), ShapeInput, 0, 0, shape.data(),
                          static_cast<int>(shape.size()), ShapeSet, Unsorted);
  XSync(display.get(), False);
  return !t_failed;
}

bool WindowInputShape::SetWhole(uintptr_t window) {
  DisplayPtr display = OpenWithShape();
  if (!display || window == 0) {
    return false;
  }
  // No mask: the input shape is the window's own rectangle again.
  XShapeCombineMask(display.get(), static_cast<Window>(window), ShapeInput, 0, 0, 0, ShapeSet);
  XSync(display.get(), False);
  return !t_failed;
}

}  // namespace platform::inputshape
