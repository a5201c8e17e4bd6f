#include "presenter/overlays/OverlayShape.h"

#include <QGuiApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "platform/compositing/CompositorWatch.h"
#include "platform/desktop/TopmostWindows.h"
#include "platform/inputshape/BoundingShapeLink.h"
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

OverlayShape::~OverlayShape() { KeepOnTop(false); }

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
  QWindow* handle = window_->windowHandle();
  if (watched == handle && handle != nullptr && event->type() == QEvent::Expose) {
    if (!handle->isExposed()) {
      // Unmapped behind Qt's back (TopmostWindows, while the screen is locked): the X server let
      // the grab go with the window. Mapped again, it takes the pointer anew.
      pointerHeld_ = false;
    } else {
      QMetaObject::invokeMethod(this, [this] { HoldPointer(); }, Qt::QueuedConnection);
    }
    return false;
  }
  if (watched != window_) {
    return false;
  }
  if (event->type() == QEvent::Show) {
    if (handle != nullptr) {
      handle->installEventFilter(this);
    }
    KeepOnTop(true);
  } else if (event->type() == QEvent::Hide) {
    KeepOnTop(false);
    if (pointerHeld_) {
      // The X server lets a grab go with the window; Qt is told too.
      HoldPointer();
    }
  }
  return false;
}

void OverlayShape::KeepOnTop(bool shown) {
  const uintptr_t window = shown ? NativeWindow() : 0;
  if (window == keptOnTop_) {
    return;
  }
  if (keptOnTop_ != 0) {
    platform::desktop::TopmostWindows::Remove(keptOnTop_);
  }
  keptOnTop_ = window;
  if (keptOnTop_ != 0) {
    platform::desktop::TopmostWindows::Add(keptOnTop_);
  }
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
  const bool fresh = canvas_.size() != size;
  if (fresh) {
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
  Reshape(device, fresh);
}

uintptr_t OverlayShape::NativeWindow() const {
  // winId() would make a native window that is gone anew.
  return window_->testAttribute(Qt::WA_WState_Created) ? static_cast<uintptr_t>(window_->winId()) : 0;
}

void OverlayShape::Reshape(const QRect& device, bool fresh) {
  mask_.Update(canvas_, device.top(), device.bottom() + 1);
  if (link_ == nullptr) {
    link_ = std::make_unique<platform::inputshape::BoundingShapeLink>();
  }
  if (fresh) {
    sent_.Take(mask_, QRect(0, 0, mask_.Width(), mask_.Height()));
    link_->Set(NativeWindow(), mask_.Width(), mask_.Height(), mask_.Bits());
    return;
  }
  const ShapeMask::Difference change = mask_.Since(sent_, device);
  sent_.Take(mask_, device);
  if (!change.shown.empty() || !change.hidden.empty()) {
    link_->Change(NativeWindow(), change.area.x(), change.area.y(), change.area.width(), change.area.height(),
                  change.shown, change.hidden);
  }
}
