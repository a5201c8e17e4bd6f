#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace corvane::test {

// A plain window on a connection of its own, mapped at the given place, that counts the mouse
// presses it receives: what lies below an overlay and should (or should not) get clicks through it.
class X11ClickProbe {
 public:
  X11ClickProbe(int x, int y, int width, int height) : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      return;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x203040;
    attributes.event_mask = ButtonPressMask | ExposureMask;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  ~X11ClickProbe() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }

  bool Ok() const { return display_ != nullptr; }
  Window window() const { return window_; }

  void Raise() {
    XRaiseWindow(display_, window_);
    XSync(display_, False);
  }

  // Presses received within `waitMs` (it returns at the first one).
  int Presses(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int presses = 0;
    while (presses == 0) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        presses += event.type == ButtonPress ? 1 : 0;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (presses > 0 || left <= 0) {
        break;
      }
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&ready, 1, static_cast<int>(left));
    }
    return presses;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

}  // namespace corvane::test
