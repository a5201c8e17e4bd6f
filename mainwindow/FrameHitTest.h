#pragma once

// Where a point of the frameless main window lies, as Windows' hit-test codes name it: the 4-pixel
// bands along the edges resize the window, the rest moves it. Any thread.
class FrameHitTest {
 public:
  enum Code {
    kLeftAlone = -1,  // a child widget lies under the point: it takes the mouse itself
    kCaption = 2,
    kLeft = 10,
    kRight = 11,
    kTop = 12,
    kTopLeft = 13,
    kTopRight = 14,
    kBottom = 15,
    kBottomLeft = 16,
    kBottomRight = 17,
  };
  static constexpr int kBand = 4;

  // `x`, `y` relative to the window of `width` x `height`.
  static Code At(int x, int y, int width, int height, bool overChild);
};
