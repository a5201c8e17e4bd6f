#include "platform/inputshape/WindowInputShape.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/inputshape/ShapeConnection.h"

namespace platform::inputshape {

bool WindowInputShape::SetRects(uintptr_t window, const std::vector<RECT>& rects) {
  ShapeConnection connection;
  if (connection.Get() == nullptr || window == 0) {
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
  XShapeCombineRectangles(connection.Get(), static_cast<Window>(window), ShapeInput, 0, 0, shape.data(),
                          static_cast<int>(shape.size()), ShapeSet, Unsorted);
  return connection.Finish();
}

bool WindowInputShape::SetWhole(uintptr_t window) {
  ShapeConnection connection;
  if (connection.Get() == nullptr || window == 0) {
    return false;
  }
  // No mask: the input shape is the window's own rectangle again.
  XShapeCombineMask(connection.Get(), static_cast<Window>(window), ShapeInput, 0, 0, 0, ShapeSet);
  return connection.Finish();
}

}  // namespace platform::inputshape
