#pragma once

#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <cstdint>

#include "platform/geometry/Rect.h"
#include "presenter/BezierSmoother.h"

// One input source (the mouse, the phone) and the stroke it is drawing: smoothed segments in a
// path, drawn with round caps and joins. A copy is the stroke as it stands, which is what an undo
// command keeps. GUI thread.
class CurvePen {
 public:
  // `color` is 0x00BBGGRR; it is drawn opaque. `width` in stroke-space pixels.
  void SetColorAndWidth(uint32_t color, uint32_t width);
  void SetColor(uint32_t color) { SetColorAndWidth(color, width_); }
  void SetWidth(uint32_t width) { SetColorAndWidth(color_, width); }
  uint32_t Color() const { return color_; }
  uint32_t Width() const { return width_; }

  void Begin(const QPoint& p);
  void MoveTo(const QPoint& p);
  void End(const QPoint& p);
  // Ends the stroke with its current segment once more.
  void Close();
  void Reset();
  bool IsDown() const { return state_ == kDown; }

  // Draws the whole path onto `canvas` through `transform`, the width multiplied by `widthFactor`.
  void Render(QImage& canvas, const QTransform& transform, double widthFactor) const;

  // Bounds of the last segment, and of every segment since the last Reset grown by 1.
  const RECT& SegmentRect() const { return segmentRect_; }
  const RECT& DirtyRect() const { return dirtyRect_; }

 private:
  enum State { kIdle = 0, kDown = 1, kUp = 2 };

  void EmitSegment();

  uint32_t color_ = 0;
  uint32_t width_ = 1;
  State state_ = kIdle;
  QPainterPath path_;
  BezierSmoother smoother_;
  RECT segmentRect_;
  RECT dirtyRect_;
};
