#pragma once

// A pinhole camera with radial (k1, k2) and tangential (p1, p2) distortion: where an undistorted
// camera pixel was recorded in the distorted picture.
struct LensModel {
  double fx = 1, fy = 1, cx = 0, cy = 0, skew = 0;
  double k1 = 0, k2 = 0, p1 = 0, p2 = 0;

  // False for a focal length of 0 or a value that is not finite.
  bool IsUsable() const;
  void Distort(double x, double y, double* outX, double* outY) const;
};
