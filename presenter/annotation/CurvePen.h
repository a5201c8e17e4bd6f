#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/geometry/Rect.h"
#include "presenter/annotation/BezierSmoother.h"

// One input source (the mouse, the phone) and the stroke it is drawing: smoothed segments, each
// drawn on its own with round caps, so that a stroke drawn segment by segment as it is written and
// the same stroke drawn again whole give the same pixels. A copy is the stroke as it stands, which
// is what an undo command keeps. GUI thread.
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
  // Ends the stroke on `p`, where the pen was lifted.
  void End(const QPoint& p);
  // Ends the stroke on the last point it took (its up was lost).
  void Close();
  void Reset();
  bool IsDown() const { return state_ == kDown; }

  // Draws every segment onto `canvas` through `transform`, the width multiplied by `widthFactor`;
  // with a `clip` (device pixels), only the pixels inside it change.
  void Render(QImage& canvas, const QTransform& transform, double widthFactor, const QRect& clip = QRect()) const;
  // Only the last segment: what a move or an up adds to a stroke already drawn.
  void RenderLastSegment(QImage& canvas, const QTransform& transform, double widthFactor) const;
  // Segments `first` up to `last` (not included): a stroke drawn a part at a time.
  void RenderSegments(std::size_t first, std::size_t last, QImage& canvas, const QTransform& transform,
                      double widthFactor) const;
  // One segment per point taken since the stroke began.
  std::size_t Points() const { return segments_.size(); }
  // The device pixels that segment `i` may ink when drawn as Render draws it.
  QRect SegmentInk(std::size_t i, const QTransform& transform, double widthFactor) const;

  // Bounds of the last segment, and of every segment of the stroke grown by 1 (where its ink lies).
  const RECT& SegmentRect() const { return segmentRect_; }
  const RECT& DirtyRect() const { return dirtyRect_; }

 private:
  enum State { kIdle = 0, kDown = 1, kUp = 2 };

  // A cubic Bezier; a dot when all four points are one.
  struct Segment {
    QPoint start;
    QPoint control1;
    QPoint control2;
    QPoint end;
  };

  void EmitSegment();
  void RenderFrom(std::size_t first, std::size_t last, QImage& canvas, const QTransform& transform,
                  double widthFactor, const QRect& clip) const;

  uint32_t color_ = 0;
  uint32_t width_ = 1;
  State state_ = kIdle;
  std::vector<Segment> segments_;
  BezierSmoother smoother_;
  RECT segmentRect_;
  RECT dirtyRect_;
};
