#pragma once

#include <QImage>

#include <vector>

#include "platform/geometry/Rect.h"

// The inked pixels of a canvas (alpha not 0) as rectangles: runs of a row, joined with the same
// run of the rows below. Any thread.
class InkRegion {
 public:
  static std::vector<RECT> Rects(const QImage& canvas);
};
