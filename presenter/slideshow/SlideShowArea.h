#pragma once

#include "platform/geometry/Rect.h"

// Where a slide of a given size lies inside a slide-show window that letterboxes it: the window's
// rectangle trimmed evenly on the sides that the slide does not fill.
class SlideShowArea {
 public:
  // False, leaving `area` alone, when a side of the slide or of the window is not above 0.
  static bool Fit(const RECT& window, double slideWidth, double slideHeight, RECT& area);
};
