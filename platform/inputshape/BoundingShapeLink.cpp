#include "platform/inputshape/BoundingShapeLink.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "platform/inputshape/ShapeConnection.h"
#include "platform/log/Log.h"

namespace platform::inputshape {

namespace {

bool Fits(int width, int height, const std::vector<uint8_t>& bits) {
  return width > 0 && height > 0 && bits.size() >= static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
}

}  // namespace

BoundingShapeLink::BoundingShapeLink() : connection_(std::make_unique<ShapeConnection>()) {
  // Errors are taken only while a change is made.
  connection_->Finish();
}

BoundingShapeLink::~BoundingShapeLink() = default;

bool BoundingShapeLink::Set(uintptr_t window, int width, int height, const std::vector<uint8_t>& bits) {
  if (!Fits(width, height, bits)) {
    CLOG(ERROR) << "a mask of " << bits.size() << " bytes for " << width << "x" << height;
    return false;
  }
  if (connection_->Get() == nullptr || window == 0) {
    return false;
  }
  connection_->Begin();
  const bool made = Combine(window, 0, 0, width, height, bits, ShapeSet);
  return connection_->Finish() && made;
}

bool BoundingShapeLink::Change(uintptr_t window, int x, int y, int width, int height, const std::vector<uint8_t>& shown,
                               const std::vector<uint8_t>& hidden) {
  if ((!shown.empty() && !Fits(width, height, shown)) || (!hidden.empty() && !Fits(width, height, hidden))) {
    CLOG(ERROR) << "masks of " << shown.size() << " and " << hidden.size() << " bytes for " << width << "x" << height;
    return false;
  }
  if (connection_->Get() == nullptr || window == 0) {
    return false;
  }
  connection_->Begin();
  // Each request leaves the shape whole: between the two the window shows less, never more.
  bool made = hidden.empty() || Combine(window, x, y, width, height, hidden, ShapeSubtract);
  made = (shown.empty() || Combine(window, x, y, width, height, shown, ShapeUnion)) && made;
  return connection_->Finish() && made;
}

bool BoundingShapeLink::Combine(uintptr_t window, int x, int y, int width, int height, const std::vector<uint8_t>& bits,
                                int operation) {
  Display* display = connection_->Get();
  const Pixmap mask =
      XCreateBitmapFromData(display, static_cast<Window>(window), reinterpret_cast<const char*>(bits.data()),
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (mask == 0) {
    CLOG(ERROR) << "no bitmap of " << width << "x" << height;
    return false;
  }
  XShapeCombineMask(display, static_cast<Window>(window), ShapeBounding, x, y, mask, operation);
  XFreePixmap(display, mask);
  return true;
}

}  // namespace platform::inputshape
