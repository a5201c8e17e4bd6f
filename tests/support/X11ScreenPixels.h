#pragma once

// Include after gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace corvane::test {

// What the X server shows on the default screen (the root window with everything on it), read
// with XGetImage on a connection of its own, as 0xRRGGBB words.
class X11ScreenPixels {
 public:
  // False when there is no display.
  bool Grab() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
      return false;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image != nullptr) {
      width_ = attributes.width;
      height_ = attributes.height;
      pixels_.resize(static_cast<size_t>(width_) * height_);
      for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
          pixels_[static_cast<size_t>(y) * width_ + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
      }
      XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0xRRGGBB; 0 outside the screen.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
      return 0;
    }
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }
  bool IsRed(int x, int y) const {
    const uint32_t p = At(x, y);
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
  }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace corvane::test
