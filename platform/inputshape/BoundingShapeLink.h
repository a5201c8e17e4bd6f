#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::inputshape {

class ShapeConnection;

// Changes windows' bounding shapes (see WindowBoundingShape) over a connection of its own to
// DISPLAY, kept while the object lives: a window whose shape follows what it draws changes only the
// part that changed, at the cost of that part and one round trip, not of the whole window and a new
// connection. Bitmaps are X bitmaps: rows of (width + 7) / 8 bytes, the leftmost pixel in the
// lowest bit. Each call returns once the server has made the change. One thread at a time.
class BoundingShapeLink {
 public:
  BoundingShapeLink();
  ~BoundingShapeLink();
  BoundingShapeLink(const BoundingShapeLink&) = delete;
  BoundingShapeLink& operator=(const BoundingShapeLink&) = delete;

  // The window shows only where `bits` (width x height, from its corner) are set.
  bool Set(uintptr_t window, int width, int height, const std::vector<uint8_t>& bits);
  // Within the rectangle at (x, y) of width x height: the window shows also where `shown` is set
  // and no longer where `hidden` is set; elsewhere its shape stays. An empty bitmap changes nothing.
  bool Change(uintptr_t window, int x, int y, int width, int height, const std::vector<uint8_t>& shown,
              const std::vector<uint8_t>& hidden);

 private:
  bool Combine(uintptr_t window, int x, int y, int width, int height, const std::vector<uint8_t>& bits, int operation);

  std::unique_ptr<ShapeConnection> connection_;
};

}  // namespace platform::inputshape
