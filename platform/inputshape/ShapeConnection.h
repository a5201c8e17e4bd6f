#pragma once

#include <X11/Xlib.h>

#include <memory>

#include "platform/desktop/X11Errors.h"

namespace platform::inputshape {

// A connection of its own to DISPLAY for shape requests, with the shape extension checked. Errors
// of its requests from the opening, and from each Begin, until Finish are expected (a window may be
// gone by the time its shape is set): Finish tells of them, nothing logs them. One thread at a time.
class ShapeConnection {
 public:
  // Logs and leaves the connection empty when there is no display or no shape extension.
  ShapeConnection();
  ~ShapeConnection();
  ShapeConnection(const ShapeConnection&) = delete;
  ShapeConnection& operator=(const ShapeConnection&) = delete;

  Display* Get() const { return display_; }
  // Takes X errors again, for a connection kept for further requests.
  void Begin();
  // Waits until the server has handled every request; false when one of them failed, or without a
  // connection.
  bool Finish();

 private:
  Display* display_ = nullptr;
  std::unique_ptr<desktop::X11Errors::Expected> expected_;
};

}  // namespace platform::inputshape
