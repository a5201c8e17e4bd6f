#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>

#include <algorithm>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/gui/ScreenScaling.h"
#include "core/notify/Singleton.h"
#include "picture/viewer/PictureViewerReports.h"
#include "picture/viewer/PictureWidget.h"

// Mouse and pinch input of the picture widget: dragging and pinching the zoomed photo, and the
// teacher's pen reported to the phone.

namespace {

// How much of a pinch's scale reaches the zoom.
constexpr double kPinchDamping = 0.6;

}  // namespace

QPoint PictureWidget::DevicePoint(const QMouseEvent* event) const {
  const double d = GetDevicePixelRatio();
  return QPoint(static_cast<int>(event->localPos().x() * d), static_cast<int>(event->localPos().y() * d));
}

bool PictureWidget::event(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    auto* gestures = static_cast<QGestureEvent*>(event);
    if (gestures->gesture(Qt::PinchGesture) != nullptr) {
      HandlePinch(gestures);
      gestures->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void PictureWidget::HandlePinch(QGestureEvent* event) {
  if (annotation_.IsWritingEnabled()) {
    return;
  }
  const auto* pinch = static_cast<const QPinchGesture*>(event->gesture(Qt::PinchGesture));
  if (pinch->state() == Qt::GestureStarted) {
    const QPointF centre = pinch->centerPoint();
    pinchAnchor_ = view_.GestureToPicture(QPoint(static_cast<int>(centre.x()), static_cast<int>(centre.y())))
                       .value_or(QPoint());
  }
  const double zoom = view_.Zoom() * ((pinch->scaleFactor() - 1.0) * kPinchDamping + 1.0);
  ZoomAt(static_cast<float>(std::clamp(zoom, 1.0, 5.0)), pinchAnchor_.x(), pinchAnchor_.y());
  if (pinch->state() == Qt::GestureFinished) {
    emit dragEnd();
  }
  update();
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
  emit clicked();
  const QPoint p = DevicePoint(event);
  if (!bitmap_ || !view_.IsInside(p)) {
    return;
  }
  if (!annotation_.IsWritingEnabled()) {
    if (view_.IsZoomed()) {
      dragging_ = true;
      lastDragPoint_ = p;
    }
    return;
  }
  Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUploadComment();
  const auto q = view_.ViewToPicture(p);
  if (q && !reportSuppressed_) {
    ReportPenDownToPhone(Kind(), q->x(), q->y());
  }
}

void PictureWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = DevicePoint(event);
  if (!bitmap_ || !view_.IsInside(p)) {
    return;
  }
  if (annotation_.IsWritingEnabled()) {
    if ((event->buttons() & Qt::LeftButton) != 0) {
      const auto q = view_.ViewToPicture(p);
      if (q && !reportSuppressed_) {
        ReportPenMoveToPhone(Kind(), q->x(), q->y());
      }
    }
    RefreshMedalCorner();
    return;
  }
  if (view_.IsZoomed() && dragging_) {
    view_.DragBy(lastDragPoint_ - p);
    lastDragPoint_ = p;
    UpdateTextureTransform();
    UpdateAnnotationTransform();
    update();
  }
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = DevicePoint(event);
  if (!bitmap_ || !view_.IsInside(p)) {
    return;
  }
  if (annotation_.IsWritingEnabled()) {
    const auto q = view_.ViewToPicture(p);
    RefreshMedalCorner();
    if (q && !reportSuppressed_) {
      ReportPenUpToPhone(Kind(), q->x(), q->y());
    }
    return;
  }
  if (dragging_) {
    dragging_ = false;
    emit dragEnd();
  }
}
