#include "picture/show/PictureShowInk.h"

#include <QPainter>
#include <QPen>

#include <cmath>

#include "presenter/annotation/InkLimits.h"

namespace {

QColor ColorOfColorRef(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFFu), static_cast<int>((colorRef >> 8) & 0xFFu),
                static_cast<int>((colorRef >> 16) & 0xFFu));
}

QPen InkPen(const QColor& color, double width) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

}  // namespace

PictureShowInk::PictureShowInk(const QSize& size)
    : layer_(size, QImage::Format_ARGB32_Premultiplied),
      color_(ColorOfColorRef(kFirstColor)),
      width_(kFirstWidth * kPixelsPerInkUnit) {
  layer_.fill(Qt::transparent);
}

void PictureShowInk::SetColor(uint32_t colorRef) { color_ = ColorOfColorRef(colorRef); }

QRect PictureShowInk::DrawSegment(const Stroke& stroke, const QPointF& from, const QPointF& to) {
  QPainter painter(&layer_);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(InkPen(stroke.color, stroke.width));
  painter.drawLine(from, to);
  const int margin = static_cast<int>(std::ceil(stroke.width)) + 2;
  return QRectF(from, to).normalized().toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

QRect PictureShowInk::StylusDown(const QPoint& point) {
  drawing_ = false;
  if (liveStrokes_ >= InkLimits::kPageStrokes || livePoints_ >= InkLimits::kPagePoints) {
    return QRect();
  }
  ++downs_;
  Stroke stroke;
  stroke.color = color_;
  stroke.width = width_;
  stroke.path.moveTo(point);
  // A dot: a stroke that never moves still leaves ink.
  stroke.path.lineTo(point);
  stroke.points = 1;
  strokes_.push_back(stroke);
  ++liveStrokes_;
  ++livePoints_;
  drawing_ = true;
  last_ = point;
  return DrawSegment(strokes_.back(), last_, last_);
}

QRect PictureShowInk::StylusMove(const QPoint& point) {
  if (drawing_ && strokes_.back().points >= InkLimits::kStrokePoints) {
    return QRect();
  }
  return Extend(point);
}

QRect PictureShowInk::Extend(const QPoint& point) {
  if (!drawing_) {
    return QRect();
  }
  strokes_.back().path.lineTo(point);
  ++strokes_.back().points;
  ++livePoints_;
  const QRect changed = DrawSegment(strokes_.back(), last_, point);
  last_ = point;
  return changed;
}

QRect PictureShowInk::StylusUp(const QPoint& point) {
  // The up ends the stroke where it is, past its point limit too.
  const QRect changed = Extend(point);
  drawing_ = false;
  return changed;
}

void PictureShowInk::ReleaseCachedData(int number) {
  if (number < 1 || number > static_cast<int>(strokes_.size()) || strokes_[number - 1].released) {
    return;
  }
  Stroke& stroke = strokes_[number - 1];
  stroke.released = true;
  stroke.path = QPainterPath();
  --liveStrokes_;
  livePoints_ -= stroke.points;
  if (drawing_ && number == static_cast<int>(strokes_.size())) {
    drawing_ = false;
  }
}

void PictureShowInk::Refresh() {
  layer_.fill(Qt::transparent);
  QPainter painter(&layer_);
  painter.setRenderHint(QPainter::Antialiasing);
  for (const Stroke& stroke : strokes_) {
    if (!stroke.released) {
      painter.setPen(InkPen(stroke.color, stroke.width));
      painter.drawPath(stroke.path);
    }
  }
}
