#pragma once

// Where a video frame goes in the full-screen window: scaled to fit, aspect ratio kept, centred.
// Pure arithmetic; any thread.
class FrameLayout {
 public:
  struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const Rect& other) const {
      return x == other.x && y == other.y && w == other.w && h == other.h;
    }
  };

  // The frame drawn upright (rotation 0 or 180) into a window of windowWidth x windowHeight.
  static Rect Upright(int windowWidth, int windowHeight, int frameWidth, int frameHeight);
  // The rectangle to draw into before a turn of 90 or 270 degrees about its centre: the turned
  // frame (frameHeight x frameWidth) is fitted into the window and the result swapped back, so
  // the picture on screen is whole and centred.
  static Rect Turned(int windowWidth, int windowHeight, int frameWidth, int frameHeight);
};
