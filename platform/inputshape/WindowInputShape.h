#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry/Rect.h"

namespace platform::inputshape {

// Where a top-level window takes the mouse, for windows whose see-through pixels must let clicks
// through to what lies below (the Windows layered window's per-pixel hit test). On X11 this is the
// window's input shape (XShape). Every call opens its own connection; any thread.
class WindowInputShape {
 public:
  // The window takes clicks only inside `rects` (window pixels); none when the list is empty.
  static bool SetRects(uintptr_t window, const std::vector<RECT>& rects);
  // The window takes clicks everywhere again.
  static bool SetWhole(uintptr_t window);
};

}  // namespace platform::inputshape
