#pragma once

#include "platform/boardeye/LensModel.h"
#include "platform/boardeye/Matrix3.h"

// Renders a distorted camera picture through a lens and a mapping: each output pixel is taken
// from the undistorted camera pixel that `outputToCamera` gives for it, found in the source
// through the lens and sampled bilinearly; sources outside the picture give black.
struct PictureWarp {
  const unsigned char* source;
  int sourceWidth;
  int sourceHeight;
  LensModel lens;
  Matrix3 outputToCamera;

  void Render(unsigned char* output, int outWidth, int outHeight) const;
};
