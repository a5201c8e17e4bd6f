#include "companions/calibration/LocateWidget.h"

#include <QGraphicsSceneWheelEvent>
#include <QLineF>
#include <QTouchEvent>

#include <algorithm>

#include "companions/calibration/Edge.h"
#include "companions/calibration/Node.h"

namespace {

constexpr double kMaximumZoom = 10.0;
constexpr double kZoomStep = 0.3;
constexpr int kMoveCheckInterval = 40;
constexpr int kWheelNotch = 120;

}  // namespace

LocateWidget::LocateWidget(QWidget* parent) : QGraphicsView(parent) {
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  auto* scene = new QGraphicsScene(this);
  scene->setItemIndexMethod(QGraphicsScene::NoIndex);
  scene->installEventFilter(this);
  setScene(scene);
  setCacheMode(CacheBackground);
  setDragMode(ScrollHandDrag);
  scale(0.5, 0.5);
  const QPointF corners[] = {{-500, -50}, {500, -50}, {300, 300}, {-300, 300}};
  for (const QPointF& corner : corners) {
    auto* grip = new Node(this);
    scene->addItem(grip);
    grip->setPos(corner);
    grips_.append(grip);
  }
  const int ends[][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
  for (const auto& end : ends) scene->addItem(new Edge(grips_[end[0]], grips_[end[1]]));
  reported_ = GetGripPoints();
}

double LocateWidget::FittedZoom() const {
  if (imageSize_.isEmpty()) return minimumZoom_;
  return static_cast<double>(imageSize_.scaled(viewport()->size(), Qt::KeepAspectRatio).width()) / imageSize_.width();
}

double LocateWidget::Limited(double zoom) const { return std::clamp(zoom, std::min(minimumZoom_, kMaximumZoom), kMaximumZoom); }

void LocateWidget::ApplyZoom(double zoom) { setTransform(QTransform::fromScale(zoom, zoom)); }

void LocateWidget::SetImageSize(const QSize& size) {
  imageSize_ = size;
  minimumZoom_ = FittedZoom();
}

QVector<QPoint> LocateWidget::GetGripPoints() const {
  QVector<QPoint> points;
  for (const Node* grip : grips_) points.append(grip->pos().toPoint());
  return points;
}

void LocateWidget::ItemMoved() {
  if (moveTimerId_ == 0) moveTimerId_ = startTimer(kMoveCheckInterval);
}

void LocateWidget::timerEvent(QTimerEvent* event) {
  if (event->timerId() != moveTimerId_) {
    QGraphicsView::timerEvent(event);
    return;
  }
  const QVector<QPoint> points = GetGripPoints();
  if (points == reported_) {
    killTimer(moveTimerId_);
    moveTimerId_ = 0;
    return;
  }
  reported_ = points;
  emit gripPointMoved();
}

bool LocateWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != scene() || event->type() != QEvent::GraphicsSceneWheel) return QGraphicsView::eventFilter(watched, event);
  const int notches = static_cast<QGraphicsSceneWheelEvent*>(event)->delta() / kWheelNotch;
  zoom_ = Limited(notches > 0 ? zoom_ + kZoomStep : zoom_ - kZoomStep);
  setTransformationAnchor(AnchorUnderMouse);
  ApplyZoom(zoom_);
  return true;
}

bool LocateWidget::OnTouch(QTouchEvent* touch) {
  const QList<QTouchEvent::TouchPoint> points = touch->touchPoints();
  if (points.count() != 2) return true;
  const QLineF now(points[0].pos(), points[1].pos());
  const QLineF start(points[0].startPos(), points[1].startPos());
  pinchFactor_ = start.length() > 0 ? now.length() / start.length() : 1.0;
  if (touch->touchPointStates() & Qt::TouchPointReleased) {
    zoom_ = Limited(zoom_ * pinchFactor_);
    pinchFactor_ = 1.0;
  }
  ApplyZoom(Limited(zoom_ * pinchFactor_));
  return true;
}

bool LocateWidget::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return OnTouch(static_cast<QTouchEvent*>(event));
    default:
      return QGraphicsView::viewportEvent(event);
  }
}

void LocateWidget::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  minimumZoom_ = FittedZoom();
  zoom_ = minimumZoom_;
  ApplyZoom(zoom_);
}
