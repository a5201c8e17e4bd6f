#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace corvane::test {

// One colour as a person sees it on the screen.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

// True when every channel of `a` lies within `tolerance` levels of `b`.
inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The pixels of the whole screen (the root window of DISPLAY), or of a rectangle of it, at one
// moment, as the X server composes them. Save one with SavePng to look at it. Compiled optimised
// (unlike the tests' own code): tests read and save whole screens, pixel by pixel.
class ScreenShot {
 public:
  // Reads the whole screen now on a connection of its own; Ok() is false when no display could be
  // opened or read.
  ScreenShot();

  // Reads the rectangle now on the caller's connection: a few pixels cost a round trip, not a
  // screenshot. Pixel and CountNear still take screen coordinates.
  ScreenShot(Display* display, int left, int top, int width, int height);

  bool Ok() const { return !data_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour at (x, y); black outside what was read.
  Rgb Pixel(int x, int y) const;

  // How many pixels of the rectangle (clipped to the screen) lie within `tolerance` of `colour`.
  int CountNear(int left, int top, int width, int height, const Rgb& colour, int tolerance) const;

  // Writes the shot as an 8-bit RGB PNG; false when the file cannot be written.
  bool SavePng(const std::string& path) const;

 private:
  // One colour channel of a pixel value: its mask moved down to bit 0, and how far.
  struct Channel {
    unsigned long mask = 0;
    int shift = 0;
  };

  void Read(Display* display, int left, int top, int width, int height);
  bool Contains(int x, int y) const { return x >= left_ && y >= top_ && x < left_ + width_ && y < top_ + height_; }

  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  int bytesPerPixel_ = 0;
  int bytesPerLine_ = 0;
  bool mostSignificantFirst_ = false;
  std::array<Channel, 3> channels_{};
  std::vector<unsigned char> data_;
};

}  // namespace corvane::test
