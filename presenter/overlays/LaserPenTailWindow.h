#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "presenter/overlays/LaserPenTailPath.h"
#include "presenter/overlays/OverlayShape.h"

// The laser pen with a trail: a translucent window over the whole primary screen that draws a
// fading blue trail through the latest pen positions and the cursor picture at the pen (without a
// compositing manager only their more opaque pixels, through the window's shape). The trail
// ages one step every 33 ms. GUI thread.
class LaserPenTailWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSteps = 10;
  static constexpr int kTickMs = 33;

  LaserPenTailWindow();

  // A new pen position; one with a negative coordinate is ignored.
  void AddPoint(int x, int y);
  void ClearTails();
  void SetTimerRunning(bool running);

  const QList<std::shared_ptr<LaserPenTailPath>>& Tails() const { return tails_; }
  const QList<QPoint>& Points() const { return points_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void updateTails();

 private:
  void Draw(QPainter& painter);

  QList<std::shared_ptr<LaserPenTailPath>> tails_;
  QList<QPoint> points_;
  QPoint penPosition_;
  QImage cursorImage_;
  QTimer timer_;
  OverlayShape shape_{this};
};
