#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <array>
#include <memory>

#include "tests/support/X11ClickProbe.h"

namespace corvane::test {

// A desktop of known colours on the current display: a grey full-screen window at the bottom and
// three coloured rectangles above it, each a click probe that notes the mouse presses it receives.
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
    for (std::size_t i = 0; i < kAreas.size() && display_ != nullptr; ++i) {
      probes_[i] = std::make_unique<X11ClickProbe>(kAreas[i].x, kAreas[i].y, kAreas[i].width, kAreas[i].height);
      if (probes_[i]->Ok()) {
        Recolour(static_cast<Piece>(i), kAreas[i].colour);
      }
    }
  }
  ~ColouredDesk() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
    }
  }
  ColouredDesk(const ColouredDesk&) = delete;
  ColouredDesk& operator=(const ColouredDesk&) = delete;

  bool Ok() const { return display_ != nullptr && probes_.back() != nullptr && probes_.back()->Ok(); }

  // Paints the piece anew in `colour` (0xRRGGBB), as an application redraws its window.
  void Recolour(Piece piece, unsigned long colour) {
    XSetWindowBackground(display_, probes_[piece]->window(), colour);
    XClearWindow(display_, probes_[piece]->window());
    XSync(display_, False);
  }

  void Hide(Piece piece) {
    XUnmapWindow(display_, probes_[piece]->window());
    XSync(display_, False);
  }

  X11ClickProbe& Probe(Piece piece) { return *probes_[piece]; }

 private:
  Display* display_;
  std::array<std::unique_ptr<X11ClickProbe>, 4> probes_;
};

}  // namespace corvane::test
