#pragma once

#include <cstdint>

#include "libs/camera/RQTCam.h"

// Where the video window sits in its owner's client area: mode 0 fits the video with bars, 1
// stretches it over the area, 2 shows it at its own size (centred, then moved by the host), 3
// takes the settings' rectangle. Integer arithmetic throughout, as the host expects.
class VideoPlacement {
 public:
  struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
  };

  // The placement of a `videoWidth` x `videoHeight` video in a client area of the given size;
  // false, and nothing placed, when any of the four is 0.
  bool Place(const DisplaySettings& settings, int32_t clientWidth, int32_t clientHeight, int32_t videoWidth,
             int32_t videoHeight);

  // Mode 2's move by `pixels`: direction 0 right, 1 left, 2 down, 3 up, the video never leaving a
  // gap at the edge it moves away from. False for another direction.
  bool Move(uint16_t direction, int32_t pixels);

  const Rect& Window() const { return window_; }
  int32_t OffsetX() const { return offsetX_; }
  int32_t OffsetY() const { return offsetY_; }

 private:
  Rect window_;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  int32_t videoWidth_ = 0;
  int32_t videoHeight_ = 0;
  int32_t offsetX_ = 0;
  int32_t offsetY_ = 0;
};
