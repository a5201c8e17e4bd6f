#include "presenter/annotation/CurvePen.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

RECT Union(const RECT& a, const RECT& b) {
  if (IsRectEmpty(a)) {
    return b;
  }
  if (IsRectEmpty(b)) {
    return a;
  }
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

void CurvePen::SetColorAndWidth(uint32_t color, uint32_t width) {
  color_ = color;
  width_ = width;
}

void CurvePen::Begin(const QPoint& p) {
  smoother_.Start(p);
  state_ = kDown;
  segments_.clear();
  dirtyRect_ = RECT();
}

void CurvePen::MoveTo(const QPoint& p) {
  if (state_ != kDown) {
    Begin(p);
  }
  smoother_.AddPoint(p);
  EmitSegment();
}

void CurvePen::End(const QPoint& p) {
  smoother_.AddLastPoint(p);
  state_ = kUp;
  EmitSegment();
}

void CurvePen::Close() {
  smoother_.Finish();
  state_ = kUp;
  EmitSegment();
}

void CurvePen::Reset() {
  state_ = kIdle;
  segments_.clear();
  segmentRect_ = RECT();
  dirtyRect_ = RECT();
}

void CurvePen::EmitSegment() {
  const QPoint s = smoother_.SegmentStart();
  const QPoint c1 = smoother_.Control1();
  const QPoint c2 = smoother_.Control2();
  const QPoint e = smoother_.SegmentEnd();
  segments_.push_back(Segment{s, c1, c2, e});
  segmentRect_ = RECT{std::min({s.x(), c1.x(), c2.x(), e.x()}), std::min({s.y(), c1.y(), c2.y(), e.y()}),
                      std::max({s.x(), c1.x(), c2.x(), e.x()}), std::max({s.y(), c1.y(), c2.y(), e.y()})};
  const RECT grown{segmentRect_.left - 1, segmentRect_.top - 1, segmentRect_.right + 1, segmentRect_.bottom + 1};
  dirtyRect_ = Union(dirtyRect_, grown);
}

void CurvePen::Render(QImage& canvas, const QTransform& transform, double widthFactor, const QRect& clip) const {
  RenderFrom(0, segments_.size(), canvas, transform, widthFactor, clip);
}

void CurvePen::RenderLastSegment(QImage& canvas, const QTransform& transform, double widthFactor) const {
  if (!segments_.empty()) {
    RenderFrom(segments_.size() - 1, segments_.size(), canvas, transform, widthFactor, QRect());
  }
}

void CurvePen::RenderSegments(std::size_t first, std::size_t last, QImage& canvas, const QTransform& transform,
                              double widthFactor) const {
  RenderFrom(first, std::min(last, segments_.size()), canvas, transform, widthFactor, QRect());
}

QRect CurvePen::SegmentInk(std::size_t i, const QTransform& transform, double widthFactor) const {
  const Segment& segment = segments_.at(i);
  QPolygon corners;
  corners << segment.start << segment.control1 << segment.control2 << segment.end;
  // A Bezier lies within its points' bounds; a dot reaches one pixel to the right. The transform
  // scales the width as it scales the points.
  const QRect bounds = transform.map(corners).boundingRect().adjusted(0, 0, 1, 0);
  const double scale = std::sqrt(std::abs(transform.determinant()));
  const int margin = static_cast<int>(std::ceil(width_ * widthFactor * scale / 2)) + 2;
  return bounds.adjusted(-margin, -margin, margin, margin);
}

void CurvePen::RenderFrom(std::size_t first, std::size_t last, QImage& canvas, const QTransform& transform,
                          double widthFactor, const QRect& clip) const {
  if (first >= last || canvas.isNull()) {
    return;
  }
  const QColor color(color_ & 0xFF, (color_ >> 8) & 0xFF, (color_ >> 16) & 0xFF);
  QPainter painter(&canvas);
  if (!clip.isNull()) {
    painter.setClipRect(clip);
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(transform);
  painter.setPen(QPen(color, width_ * widthFactor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  for (std::size_t i = first; i < last; ++i) {
    const Segment& segment = segments_[i];
    QPainterPath path(segment.start);
    if (segment.start == segment.control1 && segment.start == segment.control2 && segment.start == segment.end) {
      path.lineTo(segment.start.x() + 1, segment.start.y());  // a dot: one pixel long, made round by the caps
    } else {
      path.cubicTo(segment.control1, segment.control2, segment.end);
    }
    painter.drawPath(path);
  }
}
