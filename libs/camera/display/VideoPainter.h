#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

// Paints bottom-up BGR24 frames into one window, scaled to the window's size, for a true-colour
// visual of 32 bits a pixel (any other visual is logged once and left unpainted). Belongs to the
// video window's thread.
class VideoPainter {
 public:
  VideoPainter(Display* display, Window window, Visual* visual, int depth);
  ~VideoPainter();
  VideoPainter(const VideoPainter&) = delete;
  VideoPainter& operator=(const VideoPainter&) = delete;

  void Paint(const std::vector<uint8_t>& frame, uint32_t frameWidth, uint32_t frameHeight, int32_t width,
             int32_t height);

 private:
  // An image of the window's size; false when the visual is not one this painter paints.
  bool Prepare(int32_t width, int32_t height);

  Display* const display_;
  const Window window_;
  Visual* const visual_;
  const int depth_;
  GC gc_;
  XImage* image_ = nullptr;
  bool unpaintable_ = false;
};
