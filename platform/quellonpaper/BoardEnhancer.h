#pragma once

#include "platform/quellonpaper/RgbImage.h"

// The library's one operation on a board photo: background evened by a wide blur, contrast
// stretched around the background level, colour strengthened (see libQuellonPaper.h). Any thread;
// no state.
class BoardEnhancer {
 public:
  struct Settings {
    double sigma = 0;              // the blur's standard deviation in pixels, above 0
    double enhanceRatio = 0;       // contrast factor, 0 or more
    double colorEnhanceRatio = 0;  // colour factor, 0 or more
  };

  // False for settings out of range (NaN or infinity included); the picture is then untouched.
  static bool Valid(const Settings& settings);
  static void Enhance(RgbImage& image, const Settings& settings);
};
