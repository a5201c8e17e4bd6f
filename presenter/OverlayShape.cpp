#include "presenter/OverlayShape.h"

#include <QGuiApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "platform/compositing/CompositorWatch.h"
#include "platform/inputshape/WindowBoundingShape.h"
#include "platform/log/Log.h"

using platform::inputshape::WindowBoundingShape;

OverlayShape::OverlayShape(QWidget* window) : window_(window) {
  // Only a window of the X server has a bounding shape (not one of the headless platform).
  if (QGuiApplication::platformName() != "xcb") {
    return;
  }
  shapeable_ = WindowBoundingShape::Available();
  window_->installEventFilter(this);
  watch_ = std::make_unique<platform::compositing::CompositorWatch>([this](bool composited) {
    QMetaObject::invokeMethod(this, [this, composited] { SetComposited(composited); }, Qt::QueuedConnection);
  });
  composited_ = watch_->Composited();
  if (!composited_ && !shapeable_) {
    CLOG(ERROR) << "no compositing manager and no shape extension: the overlay stays off the screen";
    window_->setAttribute(Qt::WA_DontShowOnScreen);
  }
}

OverlayShape::~OverlayShape() = default;

void OverlayShape::SetComposited(bool composited) {
  if (composited == composited_) {
    return;
  }
  composited_ = composited;
  if (!composited && !shapeable_) {
    CLOG(ERROR) << "the compositing manager ended and there is no shape extension: the overlay is hidden";
    window_->hide();
    return;
  }
  canvas_ = QImage();
  if (window_->testAttribute(Qt::WA_WState_Created)) {
    if (composited) {
      WindowBoundingShape::SetWhole(static_cast<uintptr_t>(window_->winId()));
    }
    window_->repaint();
  }
  HoldPointer();
}

void OverlayShape::TakeAllClicks(bool all) {
  allClicks_ = all;
  HoldPointer();
}

bool OverlayShape::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Hide && pointerHeld_) {
    // The X server lets a grab go with the window; Qt is told too.
    HoldPointer();
  }
  return false;
}

void OverlayShape::HoldPointer() {
  QWindow* window = window_->windowHandle();
  if (window == nullptr) {
    return;
  }
  const bool hold = allClicks_ && Shaped() && window_->isVisible();
  if (hold && !pointerHeld_ && window->isExposed()) {
    pointerHeld_ = window->setMouseGrabEnabled(true);
    CLOG(INFO) << (pointerHeld_ ? "the overlay holds the pointer" : "the overlay could not hold the pointer");
  } else if (!hold && pointerHeld_) {
    window->setMouseGrabEnabled(false);
    pointerHeld_ = false;
  }
}

void OverlayShape::Paint(const QRect& area, const std::function<void(QPainter&)>& draw) {
  HoldPointer();
  if (!Shaped()) {
    QPainter painter(window_);
    draw(painter);
    return;
  }
  const qreal ratio = window_->devicePixelRatioF();
  const QSize size(static_cast<int>(std::ceil(window_->width() * ratio)),
                   static_cast<int>(std::ceil(window_->height() * ratio)));
  QRect painted = area;
  if (canvas_.size() != size) {
    canvas_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    canvas_.setDevicePixelRatio(ratio);
    canvas_.fill(Qt::transparent);
    painted = window_->rect();
  }
  QPainter painter(&canvas_);
  painter.setClipRect(painted);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(painted, Qt::transparent);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  draw(painter);
  const QRect device(static_cast<int>(std::floor(painted.x() * ratio)), static_cast<int>(std::floor(painted.y() * ratio)),
                     static_cast<int>(std::ceil(painted.width() * ratio)),
                     static_cast<int>(std::ceil(painted.height() * ratio)));
  {
    QPainter window(window_);
    window.setCompositionMode(QPainter::CompositionMode_Source);
    window.drawImage(QRectF(painted), canvas_, QRectF(device));
  }
  // The window's children paint themselves after it; the shape takes them in as they look.
  for (QObject* object : window_->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    if (child != nullptr && child->isVisible() && !child->isWindow() && child->geometry().intersects(painted)) {
      child->render(&painter, child->pos(), QRegion(), QWidget::DrawChildren);
    }
  }
  painter.end();
  mask_.Update(canvas_, device.top(), device.bottom() + 1);
  WindowBoundingShape::SetMask(static_cast<uintptr_t>(window_->winId()), mask_.Width(), mask_.Height(),
                               mask_.Bits());
}
