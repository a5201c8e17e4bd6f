#include "platform/inputshape/WindowBoundingShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/inputshape/ShapeConnection.h"
#include "platform/log/Log.h"

namespace platform::inputshape {

bool WindowBoundingShape::Available() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    return false;
  }
  int eventBase = 0;
  int errorBase = 0;
  const bool available = XShapeQueryExtension(display, &eventBase, &errorBase) != 0;
  XCloseDisplay(display);
  return available;
}

bool WindowBoundingShape::SetMask(uintptr_t window, int width, int height, const std::vector<uint8_t>& bits) {
  if (width <= 0 || height <= 0 || bits.size() < static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height)) {
    CLOG(ERROR) << "a mask of " << bits.size() << " bytes for " << width << "x" << height;
    return false;
  }
  ShapeConnection connection;
  if (connection.Get() == nullptr || window == 0) {
    return false;
  }
  Display* display = connection.Get();
  const Pixmap mask =
      XCreateBitmapFromData(display, static_cast<Window>(window), reinterpret_cast<const char*>(bits.data()),
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (mask == 0) {
    CLOG(ERROR) << "no bitmap of " << width << "x" << height;
    return false;
  }
  XShapeCombineMask(display, static_cast<Window>(window), ShapeBounding, 0, 0, mask, ShapeSet);
  XFreePixmap(display, mask);
  return connection.Finish();
}

bool WindowBoundingShape::SetWhole(uintptr_t window) {
  ShapeConnection connection;
  if (connection.Get() == nullptr || window == 0) {
    return false;
  }
  XShapeCombineMask(connection.Get(), static_cast<Window>(window), ShapeBounding, 0, 0, 0, ShapeSet);
  return connection.Finish();
}

}  // namespace platform::inputshape
