#include "presenter/slideshow/SlideShowArea.h"

#include <cmath>

bool SlideShowArea::Fit(const RECT& window, double slideWidth, double slideHeight, RECT& area) {
  int width = window.right - window.left;
  int height = window.bottom - window.top;
  if (!(slideWidth > 0) || !(slideHeight > 0) || width <= 0 || height <= 0) return false;
  double slideRatio = slideWidth / slideHeight;
  RECT fitted = window;
  if (static_cast<double>(width) / height > slideRatio) {
    int d = static_cast<int>(std::trunc(width - slideRatio * height)) / 2;
    fitted.left += d;
    fitted.right -= d;
  } else {
    int d = static_cast<int>(std::trunc(height - width / slideRatio)) / 2;
    fitted.top += d;
    fitted.bottom -= d;
  }
  area = fitted;
  return true;
}
