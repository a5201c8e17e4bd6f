#pragma once

#include <array>

// A 3x3 matrix in row order acting on homogeneous pixel coordinates.
struct Matrix3 {
  std::array<double, 9> m{};

  static Matrix3 Identity();
  static Matrix3 Scale(double sx, double sy);
  // The homography that takes from[i] to to[i] for four points given as x, y pairs; false when
  // three of them lie on one line.
  static bool FromCorners(const std::array<double, 8>& from, const std::array<double, 8>& to, Matrix3* out);

  Matrix3 operator*(const Matrix3& other) const;
  // False when the determinant is 0.
  bool Inverse(Matrix3* out) const;
  // (x, y) through the mapping; false when the point lands at infinity or behind.
  bool Apply(double x, double y, double* outX, double* outY) const;
};
