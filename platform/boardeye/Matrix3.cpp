#include "platform/boardeye/Matrix3.h"

#include <cmath>
#include <utility>

Matrix3 Matrix3::Identity() { return Scale(1, 1); }

Matrix3 Matrix3::Scale(double sx, double sy) {
  Matrix3 r;
  r.m = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
  return r;
}

bool Matrix3::FromCorners(const std::array<double, 8>& from, const std::array<double, 8>& to, Matrix3* out) {
  // Eight equations in h0..h7 with h8 = 1, solved by elimination with partial pivoting.
  double a[8][9];
  for (int i = 0; i < 4; ++i) {
    const double x = from[2 * i], y = from[2 * i + 1], u = to[2 * i], v = to[2 * i + 1];
    double rowU[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
    double rowV[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    for (int j = 0; j < 9; ++j) {
      a[2 * i][j] = rowU[j];
      a[2 * i + 1][j] = rowV[j];
    }
  }
  for (int col = 0; col < 8; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 8; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (std::fabs(a[pivot][col]) < 1e-12) return false;
    std::swap(a[pivot], a[col]);
    for (int r = 0; r < 8; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (int j = col; j < 9; ++j) a[r][j] -= f * a[col][j];
    }
  }
  for (int i = 0; i < 8; ++i) out->m[i] = a[i][8] / a[i][i];
  out->m[8] = 1;
  return true;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const {
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[3 * i + j] = m[3 * i] * o.m[j] + m[3 * i + 1] * o.m[3 + j] + m[3 * i + 2] * o.m[6 + j];
    }
  }
  return r;
}

bool Matrix3::Inverse(Matrix3* out) const {
  const auto& a = m;
  const double c0 = a[4] * a[8] - a[5] * a[7];
  const double c1 = a[5] * a[6] - a[3] * a[8];
  const double c2 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c0 + a[1] * c1 + a[2] * c2;
  if (det == 0 || !std::isfinite(det)) return false;
  out->m = {c0 / det,
            (a[2] * a[7] - a[1] * a[8]) / det,
            (a[1] * a[5] - a[2] * a[4]) / det,
            c1 / det,
            (a[0] * a[8] - a[2] * a[6]) / det,
            (a[2] * a[3] - a[0] * a[5]) / det,
            c2 / det,
            (a[1] * a[6] - a[0] * a[7]) / det,
            (a[0] * a[4] - a[1] * a[3]) / det};
  return true;
}

bool Matrix3::Apply(double x, double y, double* outX, double* outY) const {
  const double w = m[6] * x + m[7] * y + m[8];
  if (!(w > 1e-12)) return false;
  *outX = (m[0] * x + m[1] * y + m[2]) / w;
  *outY = (m[3] * x + m[4] * y + m[5]) / w;
  return true;
}
