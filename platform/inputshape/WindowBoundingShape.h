#pragma once

#include <cstdint>
#include <vector>

namespace platform::inputshape {

// What a top-level window shows on a desktop without a compositing manager, where per-pixel alpha
// cannot blend: the window's bounding shape (XShape), outside which the windows below show. The X
// server also lets a window take the mouse only inside its bounding shape. Every call opens its own
// connection; any thread.
class WindowBoundingShape {
 public:
  // Whether the X server of DISPLAY has the shape extension; quiet.
  static bool Available();
  // The window shows only where `bits` are set: an X bitmap of width x height, rows of
  // (width + 7) / 8 bytes, the leftmost pixel in the lowest bit.
  static bool SetMask(uintptr_t window, int width, int height, const std::vector<uint8_t>& bits);
  // The window shows its whole rectangle again.
  static bool SetWhole(uintptr_t window);
};

}  // namespace platform::inputshape
