#pragma once

#include <QRect>
#include <QWidget>

#include "presenter/overlays/OverlayShape.h"
#include "presenter/overlays/SpotlightWindowController.h"

class QParallelAnimationGroup;
class QToolBar;
class QTouchEvent;

// The spotlight: a translucent window over the whole primary screen, dark but for one rectangular
// spot (without a compositing manager: solid dark, the spot cut out of the window's shape) that the phone, a finger (corners resize, elsewhere moves), or the mouse moves. A small tool
// bar with a close button sits beside the spot. Escape or the button closes it and calls the close
// callback. GUI thread.
class SpotlightWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SpotlightWindow(SpotlightCloseCallback onClose);
  ~SpotlightWindow() override;

  // Moves the spot by (dx, dy), kept on the screen.
  void MoveSpot(int dx, int dy);
  // Multiplies the spot's sides by `factor` around its centre, within the side limits; a factor
  // that is not finite or not above 0 is ignored.
  void ScaleSpot(float factor);

  QRect Spot() const { return spot_; }
  QToolBar* ToolBar() const { return toolBar_; }

 protected:
  bool event(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void onClosePress();

 private:
  void Clamp(double width, double height, QPoint centre);
  void Refresh(const QRect& before);
  void PlaceToolBar();
  bool Touch(QTouchEvent* event);
  void Draw(QPainter& painter, const QRect& area);

  bool touching_ = false;
  QRect spot_;
  int toolBarCorner_ = 2;
  QToolBar* toolBar_;
  SpotlightCloseCallback onClose_;
  QParallelAnimationGroup* animation_;
  int minimumSide_ = 0;
  int maximumSide_ = 0;
  OverlayShape shape_{this};
};
