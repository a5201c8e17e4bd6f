#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace platform::inputshape {

// A connection of its own to DISPLAY for shape requests, with the shape extension checked and an
// error handler that logs and notes X errors instead of ending the process (a window may be gone by
// the time its shape is set). The handler holds from the opening, and from each Begin, until
// Finish; then, and when the connection closes, the process's previous handler comes back.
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
  void Release();

  XErrorHandler previous_ = nullptr;
  bool trapping_ = false;
  Display* display_ = nullptr;
};

}  // namespace platform::inputshape
