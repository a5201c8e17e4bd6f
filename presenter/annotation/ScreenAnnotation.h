#pragma once

#include <QWidget>

#include <cstdint>

#include "platform/geometry/Rect.h"
#include "presenter/annotation/AnnotationPageStacks.h"
#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/overlays/OverlayShape.h"

class QToolBar;
class QUndoGroup;

// The overlay on which the teacher writes over the primary screen, with the phone's pen or the
// PC's mouse. Each page keeps its own strokes and undo history. In writing mode every pixel takes
// the mouse; with a transparent background only the ink and the close bar do, so the desktop below
// stays usable. Without a compositing manager only the ink and the close bar show (the window's
// shape). Made without parent on the GUI thread by the widget factory; driven by
// AnnotationController's signals, which are queued when they come from other threads. What the
// PC's mouse does on it goes out through its own signals, which its owner connects.
class ScreenAnnotation : public QWidget {
  Q_OBJECT

 public:
  ScreenAnnotation();

  // What the window draws and shows, for tests.
  const AnnotationPlugin& Engine() const { return engine_; }
  int CurrentPage() const { return currentPage_; }
  // The strokes the current page shows, for tests.
  int PageStrokes() const;

 public slots:
  // Shows the window over the whole primary screen on `page`; a valid `rect` (logical pixels)
  // limits input to that part.
  void OnInit(QRect rect, int page);
  // `color` is 0x00BBGGRR; white draws red.
  void OnSetPen(uint color, int width);
  void OnSetPenColor(uint color);
  void OnSetPenWidth(uint width);
  // Phone points in screen device pixels.
  void OnAnnotationDown(int x, int y);
  void OnAnnotationUp(int x, int y);
  void OnAnnotationMove(int x, int y);
  void OnClear();
  void OnEnableWritting(bool bEnable);
  void OnBringTop();
  void OnPage(int page);
  void OnUndoRedo(int step);
  void OnTransparentBackground();
  void OnSetCloseButtonVisible(bool visible);

 signals:
  // The PC mouse's strokes where input counts, in screen device pixels (GUI thread).
  void mousePenDown(int x, int y);
  void mousePenMove(int x, int y);
  void mousePenUp(int x, int y);
  // The close button was pressed: emitted before the window closes.
  void closedOnPC();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void onClosePress();

 private:
  void SwitchPage(int page);
  void RepaintDirty();
  // Device pixels of a mouse event, and whether input counts there.
  QPoint DevicePoint(const QMouseEvent* event) const;
  bool Allowed(const QPoint& p) const;
  // Writing mode: the whole window takes the mouse; transparent: the ink and the close bar.
  void UpdateInputShape();

  AnnotationPlugin engine_;
  int phonePen_ = 0;
  uint32_t penColor_ = 255;
  int penWidth_ = 8;
  RECT canvasRect_;
  RECT drawingRect_;
  QToolBar* closeBar_ = nullptr;
  QUndoGroup* undoGroup_ = nullptr;
  int currentPage_ = 0;
  bool transparentBackground_ = false;
  bool closeAccepted_ = false;
  // An X window takes the mouse everywhere until it is shaped.
  bool inputShapeWhole_ = true;
  AnnotationPageStacks pageStacks_;
  OverlayShape shape_{this};
};
