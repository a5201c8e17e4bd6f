#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace platform::inputshape {

// A connection of its own to DISPLAY for one shape request, with the shape extension checked and an
// error handler that logs and notes X errors instead of ending the process (a window may be gone by
// the time its shape is set). The process's previous handler comes back when it closes.
class ShapeConnection {
 public:
  // Logs and leaves the connection empty when there is no display or no shape extension.
  ShapeConnection();
  ~ShapeConnection();
  ShapeConnection(const ShapeConnection&) = delete;
  ShapeConnection& operator=(const ShapeConnection&) = delete;

  Display* Get() const { return display_; }
  // Waits until the server has handled every request; false when one of them failed.
  bool Finish();

 private:
  XErrorHandler previous_ = nullptr;
  Display* display_ = nullptr;
};

}  // namespace platform::inputshape
