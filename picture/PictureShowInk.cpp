#include "picture/PictureShowInk.h"

#include <QPainter>
#include <QPen>

#include <cmath>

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
  ++downs_;
  Stroke stroke;
  stroke.color = color_;
  stroke.width = width_;
  stroke.path.moveTo(point);
  // A dot: a stroke that never moves still leaves ink.
  stroke.path.lineTo(point);
  strokes_.push_back(stroke);
  drawing_ = true;
  last_ = point;
  return DrawSegment(strokes_.back(), last_, last_);
}

QRect PictureShowInk::StylusMove(const QPoint& point) {
  if (!drawing_) {
    return QRect();
  }
  strokes_.back().path.lineTo(point);
  const QRect changed = DrawSegment(strokes_.back(), last_, point);
  last_ = point;
  return changed;
}

QRect PictureShowInk::StylusUp(const QPoint& point) {
  const QRect changed = StylusMove(point);
  drawing_ = false;
  return changed;
}

void PictureShowInk::ReleaseCachedData(int number) {
  if (number < 1 || number > static_cast<int>(strokes_.size()) || strokes_[number - 1].released) {
    return;
  }
  strokes_[number - 1].released = true;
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
