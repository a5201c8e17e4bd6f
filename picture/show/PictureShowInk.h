#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// The ink of the picture show's full view: pointer strokes drawn live into a transparent layer
// of the view's size. Each stroke is kept (its cached data, numbered from 1 in stylus-down order) so
// that the layer can be drawn again without it. The view is one page of InkLimits: a stylus-down on
// a full page draws nothing, and a stroke takes no more moves once it has its most points.
// Window thread, but for StylusDownCount.
class PictureShowInk {
 public:
  // A COLORREF (0x00BBGGRR), red 216, green 26, blue 85.
  static constexpr uint32_t kFirstColor = 5577432;
  // In ink units of 0.01 mm.
  static constexpr double kFirstWidth = 200.0;
  // Ink units become pixels at the 96 dots per inch the desktop reports.
  static constexpr double kPixelsPerInkUnit = 96.0 / 2540.0;

  explicit PictureShowInk(const QSize& size);

  // Each returns the part of the layer it changed (none for what the limits refuse).
  QRect StylusDown(const QPoint& point);
  QRect StylusMove(const QPoint& point);
  QRect StylusUp(const QPoint& point);

  // For the strokes that follow.
  void SetColor(uint32_t colorRef);
  QColor Color() const { return color_; }
  // Forgets stroke `number`; the layer drops it at the next Refresh.
  void ReleaseCachedData(int number);
  // Draws the layer again from the strokes kept.
  void Refresh();
  // Strokes begun since the view opened; any thread.
  int StylusDownCount() const { return downs_.load(); }
  const QImage& Layer() const { return layer_; }

 private:
  struct Stroke {
    QPainterPath path;
    QColor color;
    double width = 0;
    std::size_t points = 0;
    bool released = false;
  };

  QRect DrawSegment(const Stroke& stroke, const QPointF& from, const QPointF& to);
  // The stroke being drawn goes on to `point`.
  QRect Extend(const QPoint& point);

  QImage layer_;
  QColor color_;
  double width_;
  std::vector<Stroke> strokes_;
  // Those of strokes_ not released, and their points.
  std::size_t liveStrokes_ = 0;
  std::size_t livePoints_ = 0;
  bool drawing_ = false;
  QPointF last_;
  std::atomic<int> downs_{0};
};
