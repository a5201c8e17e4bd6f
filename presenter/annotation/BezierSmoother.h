#pragma once

#include <QPoint>

// Turns the input points of one stroke into cubic Bezier segments, in integer arithmetic. The
// current segment runs from Start() through the two controls to End(). While the pen moves, each
// segment ends two thirds of the way from the second-to-last to the last point, so that the next
// one turns smoothly; the stroke's last segment reaches its last point, where the pen was lifted.
// Owned by one CurvePen; GUI thread.
class BezierSmoother {
 public:
  // Begins at `p`: every point of the segment is `p`, so a stroke closed before any move is a dot
  // there and never reaches back to an earlier stroke.
  void Start(const QPoint& p);
  void AddPoint(const QPoint& n);
  // The point where the pen was lifted: the segment turns towards it as for any point and ends on it.
  void AddLastPoint(const QPoint& n);
  // Ends the stroke at the last point taken, without a new one: the part the segments lag behind
  // it, straight on.
  void Finish();

  const QPoint& SegmentStart() const { return s_; }
  const QPoint& Control1() const { return c1_; }
  const QPoint& Control2() const { return c2_; }
  const QPoint& SegmentEnd() const { return e_; }

 private:
  void Advance(const QPoint& n);

  QPoint s_;
  QPoint c1_;
  QPoint c2_;
  QPoint e_;
  QPoint p_;
  QPoint l_;
};
