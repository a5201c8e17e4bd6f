#pragma once

#include <QList>
#include <QPainterPath>
#include <QPoint>

class QPainter;

// One segment of the laser pen's trail: a cubic curve from the second to the third of the points it
// is built from, shaped by its neighbours, that narrows and fades over its steps. GUI thread.
class LaserPenTailPath {
 public:
  // From at least four points K0..Kn; `steps` ticks of life.
  LaserPenTailPath(const QList<QPoint>& points, int steps);

  // The path again from the segment's own three points and `extra`; life, width and alpha stay.
  void Rebuild(const QPoint& extra);
  // One tick of ageing.
  void Step();
  // Draws the segment while it lives, its colour blended with its neighbours' (either may be null).
  void Draw(QPainter& painter, const LaserPenTailPath* previous, const LaserPenTailPath* next) const;

  int RemainingSteps() const { return remainingSteps_; }
  float Width() const { return width_; }
  float Alpha() const { return alpha_; }
  const QPainterPath& Path() const { return path_; }
  const QList<QPoint>& Points() const { return points_; }

 private:
  static QPainterPath BuildPath(const QList<QPoint>& points);

  int remainingSteps_;
  float width_ = 16.0f;
  float alpha_ = 255.0f;
  float widthStep_;
  float alphaStep_;
  QPainterPath path_;
  QList<QPoint> points_;
};
