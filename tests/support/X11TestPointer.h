#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace corvane::test {

// The X server's pointer, moved and pressed through XTest on a connection of its own, as a
// person's mouse would.
class X11TestPointer {
 public:
  X11TestPointer() : display_(XOpenDisplay(nullptr)) {}
  ~X11TestPointer() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  bool Ok() const { return display_ != nullptr; }

  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
  }
  void Press() {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
  }
  void Release() {
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

}  // namespace corvane::test
