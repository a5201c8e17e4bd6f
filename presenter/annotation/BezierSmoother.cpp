#include "presenter/annotation/BezierSmoother.h"

void BezierSmoother::Start(const QPoint& p) { s_ = c1_ = c2_ = e_ = p_ = l_ = p; }

void BezierSmoother::Advance(const QPoint& n) {
  s_ = e_;
  c1_ = l_;
  // Integer division truncates toward zero per axis; the end is twice the truncated third.
  const int thirdX = (n.x() - l_.x()) / 3;
  const int thirdY = (n.y() - l_.y()) / 3;
  c2_ = QPoint(l_.x() + thirdX, l_.y() + thirdY);
  e_ = QPoint(l_.x() + thirdX * 2, l_.y() + thirdY * 2);
}

void BezierSmoother::AddPoint(const QPoint& n) {
  Advance(n);
  p_ = l_;
  l_ = n;
}

void BezierSmoother::AddLastPoint(const QPoint& n) {
  AddPoint(n);
  e_ = n;  // the end's tangent still runs from the second control towards the point
}

void BezierSmoother::Finish() {
  s_ = e_;
  c1_ = e_;
  c2_ = l_;
  e_ = l_;
}
