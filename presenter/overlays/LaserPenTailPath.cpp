#include "presenter/overlays/LaserPenTailPath.h"

#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <vector>

namespace {

// The first control points of the open cubic spline through the values of one coordinate: the
// tridiagonal system solved forward and back.
std::vector<double> FirstControlValues(const std::vector<double>& k) {
  const std::size_t n = k.size() - 1;
  std::vector<double> r(n);
  r[0] = k[0] + 2 * k[1];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    r[i] = 4 * k[i] + 2 * k[i + 1];
  }
  r[n - 1] = (8 * k[n - 1] + k[n]) * 0.5;
  std::vector<double> x(n);
  std::vector<double> t(n);
  double b = 2.0;
  x[0] = r[0] / b;
  for (std::size_t i = 1; i < n; ++i) {
    t[i] = 1 / b;
    b = (i < n - 1 ? 4.0 : 3.5) - t[i];
    x[i] = (r[i] - x[i - 1]) / b;
  }
  for (std::size_t i = 1; i < n; ++i) {
    x[n - i - 1] -= t[n - i] * x[n - i];
  }
  return x;
}

}  // namespace

LaserPenTailPath::LaserPenTailPath(const QList<QPoint>& points, int steps)
    : remainingSteps_(steps),
      widthStep_(9.0f / static_cast<float>(steps)),
      alphaStep_(255.0f / static_cast<float>(steps)),
      path_(BuildPath(points)),
      points_(points.mid(0, 3)) {}

QPainterPath LaserPenTailPath::BuildPath(const QList<QPoint>& points) {
  std::vector<double> xs;
  std::vector<double> ys;
  for (const QPoint& point : points) {
    xs.push_back(point.x());
    ys.push_back(point.y());
  }
  const std::vector<double> firstX = FirstControlValues(xs);
  const std::vector<double> firstY = FirstControlValues(ys);
  // With four points or more, index 1 is never the last: second[1] = 2 K2 - first[2].
  const QPointF first1(firstX[1], firstY[1]);
  const QPointF second1(2 * xs[2] - firstX[2], 2 * ys[2] - firstY[2]);
  QPainterPath path(points[1]);
  path.cubicTo(first1, second1, points[2]);
  return path;
}

void LaserPenTailPath::Rebuild(const QPoint& extra) {
  QList<QPoint> points = points_;
  points.append(extra);
  path_ = BuildPath(points);
}

void LaserPenTailPath::Step() {
  --remainingSteps_;
  width_ -= widthStep_;
  alpha_ -= alphaStep_;
}

void LaserPenTailPath::Draw(QPainter& painter, const LaserPenTailPath* previous, const LaserPenTailPath* next) const {
  if (remainingSteps_ <= 0) {
    return;
  }
  const QColor start(0, 150, 255, static_cast<int>(previous != nullptr ? previous->alpha_ : alpha_));
  const QColor middle(0, 150, 255, static_cast<int>(alpha_));
  const QColor end(0, 150, 255, static_cast<int>(next != nullptr ? next->alpha_ : alpha_));
  const QPointF from = previous != nullptr ? previous->path_.pointAtPercent(0.5) : path_.pointAtPercent(0);
  const QPointF to = next != nullptr ? next->path_.pointAtPercent(0.5) : path_.pointAtPercent(1);
  QRadialGradient gradient(from, QLineF(from, to).length());
  gradient.setColorAt(0, start);
  gradient.setColorAt(0.5, middle);
  gradient.setColorAt(1, end);
  painter.setPen(QPen(QBrush(gradient), width_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path_);
}
