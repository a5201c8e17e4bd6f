#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <poll.h>

#include <array>
#include <chrono>

namespace corvane::test {

// A desktop of known colours on the current display: a grey full-screen window at the bottom and
// three coloured rectangles above it, each a plain override-redirect window on this object's
// connection that notes the mouse presses it receives.
class ColouredDesk {
 public:
  struct Area {
    int x;
    int y;
    int width;
    int height;
    unsigned long colour;
  };
  enum Piece { kGround, kRed, kGreen, kBlue };
  static constexpr std::array<Area, 4> kAreas{{{0, 0, 800, 600, 0x606060},
                                               {100, 80, 240, 160, 0xd02020},
                                               {380, 120, 200, 260, 0x20b040},
                                               {200, 330, 300, 180, 0x2040d0}}};

  ColouredDesk() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      return;
    }
    for (std::size_t i = 0; i < kAreas.size(); ++i) {
      XSetWindowAttributes attributes{};
      attributes.override_redirect = True;
      attributes.background_pixel = kAreas[i].colour;
      attributes.event_mask = ButtonPressMask;
      windows_[i] = XCreateWindow(display_, DefaultRootWindow(display_), kAreas[i].x, kAreas[i].y, kAreas[i].width,
                                  kAreas[i].height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
      XMapRaised(display_, windows_[i]);
    }
    XSync(display_, False);
  }
  ~ColouredDesk() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  ColouredDesk(const ColouredDesk&) = delete;
  ColouredDesk& operator=(const ColouredDesk&) = delete;

  bool Ok() const { return display_ != nullptr; }

  // Paints the piece anew in `colour` (0xRRGGBB), as an application redraws its window.
  void Recolour(Piece piece, unsigned long colour) {
    XSetWindowBackground(display_, windows_[piece], colour);
    XClearWindow(display_, windows_[piece]);
    XSync(display_, False);
  }

  void Hide(Piece piece) {
    XUnmapWindow(display_, windows_[piece]);
    XSync(display_, False);
  }

  // The presses each piece has received, taking the events that come within `waitMs` (it returns
  // as soon as one has come).
  std::array<int, 4> Presses(int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::array<int, 4> presses{};
    for (bool any = false; !any;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        for (std::size_t i = 0; i < windows_.size(); ++i) {
          if (event.type == ButtonPress && event.xbutton.window == windows_[i]) {
            ++presses[i];
            any = true;
          }
        }
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (any || left <= 0) {
        break;
      }
      pollfd ready{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&ready, 1, static_cast<int>(left));
    }
    return presses;
  }

 private:
  Display* display_;
  std::array<Window, 4> windows_{};
};

}  // namespace corvane::test
