#include "platform/boardeye/LensModel.h"

#include <cmath>
#include <initializer_list>

bool LensModel::IsUsable() const {
  for (double v : {fx, fy, cx, cy, skew, k1, k2, p1, p2}) {
    if (!std::isfinite(v)) return false;
  }
  return fx != 0 && fy != 0;
}

void LensModel::Distort(double x, double y, double* outX, double* outY) const {
  const double ny = (y - cy) / fy;
  const double nx = (x - cx - skew * ny) / fx;
  const double r2 = nx * nx + ny * ny;
  const double radial = 1 + k1 * r2 + k2 * r2 * r2;
  const double dx = nx * radial + 2 * p1 * nx * ny + p2 * (r2 + 2 * nx * nx);
  const double dy = ny * radial + p1 * (r2 + 2 * ny * ny) + 2 * p2 * nx * ny;
  *outX = fx * dx + skew * dy + cx;
  *outY = fy * dy + cy;
}
