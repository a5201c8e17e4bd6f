#include "platform/inputshape/WindowBoundingShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/desktop/DisplayConnections.h"
#include "platform/inputshape/BoundingShapeLink.h"
#include "platform/inputshape/ShapeConnection.h"

namespace platform::inputshape {

bool WindowBoundingShape::Available() {
  bool available = false;
  Display* display = desktop::DisplayConnections::Open([&available](Display* d) {
    int eventBase = 0;
    int errorBase = 0;
    available = XShapeQueryExtension(d, &eventBase, &errorBase) != 0;
  });
  desktop::DisplayConnections::Close(display);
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
