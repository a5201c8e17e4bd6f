#pragma once

#include <vector>

// A Gaussian blur of one float plane, approximated by three box blurs of the same width, so its
// cost does not grow with the width. Edges repeat their outermost pixel. Any thread; no state.
class WideBlur {
 public:
  // Blurs `plane` (width * height values, rows top to bottom) in place with standard deviation
  // `sigma` pixels; `work` is scratch space, resized as needed.
  static void Apply(std::vector<float>& plane, int width, int height, double sigma, std::vector<float>& work);
};
