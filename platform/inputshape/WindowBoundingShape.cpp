#include "platform/inputshape/WindowBoundingShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/inputshape/BoundingShapeLink.h"
#include "platform/inputshape/ShapeConnection.h"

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
  return BoundingShapeLink().Set(window, width, height, bits);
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
