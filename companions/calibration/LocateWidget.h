#pragma once

#include <QGraphicsView>
#include <QPoint>
#include <QSize>
#include <QVector>

class Node;
class QTouchEvent;

// The zoomable view of the undistorted board photo with the four corner grips a teacher drags onto
// the board's corners. Reports grip movements with gripPointMoved, at most every 40 ms while a
// grip moves. The owner puts the photo into scene(). GUI thread only.
class LocateWidget : public QGraphicsView {
  Q_OBJECT

 public:
  explicit LocateWidget(QWidget* parent = nullptr);

  // The photo's size, which sets how far the view may zoom out (the photo fitted to the view).
  void SetImageSize(const QSize& size);
  // Top left, top right, bottom right and bottom left as made, in scene coordinates.
  QVector<QPoint> GetGripPoints() const;
  double Zoom() const { return zoom_; }
  double MinimumZoom() const { return minimumZoom_; }
  // A grip moved: checks the grips every 40 ms until they stay still.
  void ItemMoved();

 signals:
  void gripPointMoved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  double FittedZoom() const;
  double Limited(double zoom) const;
  void ApplyZoom(double zoom);
  bool OnTouch(QTouchEvent* touch);

  int moveTimerId_ = 0;
  QVector<Node*> grips_;
  QVector<QPoint> reported_;
  double zoom_ = 1.0;
  double minimumZoom_ = 0.5;
  double pinchFactor_ = 1.0;
  QSize imageSize_;
};
